// Renumbers the scanner's token numbers into those the legacy parser reads.
#include "frontend/legacy/LegacyRecogniser.h"

#include "frontend/legacy/LegacyGrammar.hpp"

int translateLegacyToken(int scannerToken) {
    if (scannerToken <= 0) {
        return LT_YYEOF;
    }
    // The generator's error and undefined tokens sit just above the legacy range, so a
    // main-table number that reaches this pass (the help fall-back scans with the main
    // table) can never pose as the error token.
    if (scannerToken > kLastLegacyToken) {
        return LT_LEGACYUNDEF;
    }
    return scannerToken;
}

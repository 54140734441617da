// Registry complaints go to standard error so that they never land inside a JSON answer.
#include "dispatch/RegistryMessages.h"

#include <cstdio>

#include "log/DebugLog.h"

void reportSlotFull(unsigned count, unsigned id) {
    std::fprintf(stderr, "Count %u exceeded for token id %u\n", count, id);
    debugLog(2, "Count %u exceeded for token id %u", count, id);
}

void reportIdOutOfRange(unsigned id) {
    std::fprintf(stderr, "TokenID %u exceeded MAX_FIRST_OPTION_TOKENS\n", id);
    debugLog(2, "TokenID %u exceeded MAX_FIRST_OPTION_TOKENS", id);
}

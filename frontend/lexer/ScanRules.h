// The scanner's procedures and process-wide scan state, apart from the flex rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "command/TokenIds.h"

// Returned instead of a token once the token list is full: no grammar declares it.
const uint16_t kTokenListOverflow = 0xFFFE;

enum ScanMode { kScanSame, kScanFirstWord, kScanWord, kScanValue };

struct ScanStep {
    int token;
    std::string value;
    ScanMode mode;
};

extern uint16_t g_keywordContext;
extern bool g_directValueMode;
extern bool g_expectValue;
extern bool g_valueAfterSeparator;
extern bool g_mirrorSeen;

// Context 0 and all flags clear: the state a fresh scan starts in.
void resetScanState();
size_t readScannerInput(char* buffer, size_t maximum);
int scannerWrap();

ScanStep firstWordStep(const char* matched);
ScanStep laterWordStep(const char* matched);
ScanStep valueStep(const char* text);
// After ":" or "=": true when value mode opens.
bool separatorStep();

void appendScannedToken(uint16_t id, const char* text);
void appendNumberToken(int32_t number);
// Digits as a plain number; false from 2147483647 on.
bool readPlainNumber(const char* digits, int32_t* number);
int tokenOrOverflow(int token);

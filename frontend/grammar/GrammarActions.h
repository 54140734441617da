// Helpers for the rule actions of the main grammar's fragments.
#pragma once

#include <cstdint>

#include "command/CmdObject.h"
#include "command/KeyValue.h"
#include "command/TokenIds.h"
#include "frontend/lexer/Scanner.h"

// Messages of the operand checks.
#define RAV_MSG_RANGE_OR_COUNT "Invalid object range or count "
#define RAV_MSG_RANGE_OR_COUNT_NB "Invalid object range or count"
#define RAV_MSG_DUPLICATE "Duplicate objects not accepted "

// In an action: report the message and reject the line when the condition fails.
#define RAV_CHECK(condition, message)            \
    do {                                         \
        if (!(condition)) {                      \
            reportSyntaxError(scanner, message); \
            YYABORT;                             \
        }                                        \
    } while (0)

// Opens every parse: fetches the current option list and marks the command new-syntax.
void cliYaccInit();

// Option list of the current command.
void appendOption(uint16_t tokenId, const char* value);
// Appends an option whose value is the decimal text of a token id.
void appendTokenIdOption(uint16_t tokenId, uint16_t valueTokenId);
uint32_t optionCount(uint16_t tokenId);
// The n-th option with that id, or null.
KeyValue* optionAt(uint16_t tokenId, uint32_t n);

// Fields of the current command.
void setVerb(uint16_t verb);
void setProcessorId(uint16_t processorId);
void setCommand(uint16_t verb, uint16_t processorId);
void setObjectKind(int32_t kind);
void setOutputFormat(int32_t format);
void setPageLength(int32_t lines);

// Help requests: verb TOKEN_HELP_VWCLI and processor TOKEN_CPID_HELP, then
// closeHelp appends the closing TOKEN_HELP_TAG, generalHelp the TOKEN_HELP_HELP
// request and helpTags three TOKEN_HELP_TAG options in the order given.
void closeHelp(uint16_t closingTag);
void generalHelp();
void helpTags(uint16_t first, uint16_t second, uint16_t third);

// Decimal text in one static buffer that the next call overwrites.
const char* intToText(int32_t value);
// Decimal text into the caller's buffer (at least 12 bytes).
char* intToTextBuffer(int32_t value, char* buffer);
// The leading decimal number of a text, read as atoi does (saturating).
int leadingNumber(const char* text);
// A size with a unit token (TOKEN_SZ_KB/MB/GB/TB; others count as MB) as the
// decimal text of a count of 512-byte blocks, in a static buffer of its own.
const char* sizeToBlockCountText(const char* text, uint16_t unitToken);

// Prints the message framed by blank lines.
void reportSyntaxError(void* scanner, const char* message);

// Range operands: the two numbers of a range text, in ascending order, read
// with saturation (a third piece is ignored).
struct NumberRange {
    int32_t low;
    int32_t high;
};
NumberRange parseRange(const char* text);

// Calls step(n) for each number of the range in ascending order; stops and
// returns false as soon as step does.
template <typename Step>
bool forEachInRange(const char* text, Step step) {
    NumberRange range = parseRange(text);
    for (int64_t n = range.low; n <= range.high; ++n)
        if (!step(static_cast<int32_t>(n))) return false;
    return true;
}

// A range operand as options of one id, each number at most 255 and the options of
// that id at most maxCount; false at the first number that breaks either bound.
bool appendRangeOptions(uint16_t tokenId, const char* text, uint32_t maxCount);

// Checks over the options of one id.
bool allOptionsAtMost(uint16_t tokenId, int32_t limit);
bool firstOptionAtMost(uint16_t tokenId, int32_t limit);
bool noDuplicateValues(uint16_t tokenId);
bool textAtMost(const char* text, int32_t limit);

// Comma-separated text: one option per non-empty piece, in order.
void appendCommaSeparated(uint16_t tokenId, const char* text);

// Drive lists: the enclosure a bare slot belongs to, and the drives counted.
extern int32_t g_driveListEnclosure;
extern int32_t g_driveCounter;
void resetDriveList();
// One drive-list entry: appends the slot and enclosure pair and counts it.
// False when a count or bound check fails.
bool appendDriveEntry(const char* slot, int32_t enclosure);

// The main grammar's entry: 0 accepted, 1 rejected, 2 stacks exhausted.
int parseNewSyntax(void* scanner);

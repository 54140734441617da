// Helpers for the rule actions of the main grammar's fragments.
#include "frontend/grammar/GrammarActions.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "command/KeyValueQuery.h"
#include "document/SizeFormat.h"
#include "output/CtMessage.h"

int32_t g_driveListEnclosure = 65535;
int32_t g_driveCounter = 0;

namespace {

// The one place where the grammar prints; console catalogue text id 1 is "%s".
void printConsoleText(const char* text) { printMessage(MSG_STRING, text); }

KeyValueQuery currentQuery() { return KeyValueQuery(g_currentKeyValueList); }

}  // namespace

void cliYaccInit() {
    if (!g_currentCmdObject) return;
    g_currentKeyValueList = g_currentCmdObject->getKeyValueList();
    g_currentCmdObject->setNewSyntax(1);
}

void appendOption(uint16_t tokenId, const char* value) {
    if (!g_currentKeyValueList) return;
    auto option = std::make_unique<KeyValue>(tokenId, value ? value : "");
    if (g_currentCmdObject && g_currentCmdObject->getKeyValueList() == g_currentKeyValueList)
        g_currentCmdObject->addOption(std::move(option));
    else
        g_currentKeyValueList->add(option.release());  // a list without its command: its holder owns it
}

void appendTokenIdOption(uint16_t tokenId, uint16_t valueTokenId) {
    char buffer[12];
    appendOption(tokenId, intToTextBuffer(valueTokenId, buffer));
}

uint32_t optionCount(uint16_t tokenId) { return currentQuery().count(tokenId); }

KeyValue* optionAt(uint16_t tokenId, uint32_t n) { return currentQuery().get(tokenId, n); }

void setVerb(uint16_t verb) {
    if (g_currentCmdObject) g_currentCmdObject->setTokenId(verb);
}

void setProcessorId(uint16_t processorId) {
    if (g_currentCmdObject) g_currentCmdObject->setSubTokenId(processorId);
}

void setCommand(uint16_t verb, uint16_t processorId) {
    setVerb(verb);
    setProcessorId(processorId);
}

void setObjectKind(int32_t kind) {
    if (!g_currentCmdObject) return;
    g_currentCmdObject->setObjectKind(kind);
    g_currentCmdObject->setNewSyntax(1);
}

void setOutputFormat(int32_t format) {
    if (g_currentCmdObject) g_currentCmdObject->setOutputFormat(format);
}

void setPageLength(int32_t lines) {
    if (g_currentCmdObject) g_currentCmdObject->setPageLength(lines);
}

void closeHelp(uint16_t closingTag) {
    setCommand(TOKEN_HELP_VWCLI, TOKEN_CPID_HELP);
    appendTokenIdOption(TOKEN_HELP_TAG, closingTag);
}

void generalHelp() {
    setCommand(TOKEN_HELP_VWCLI, TOKEN_CPID_HELP);
    appendTokenIdOption(TOKEN_HELP_HELP, TOKEN_HELP_HELP);
}

void helpTags(uint16_t first, uint16_t second, uint16_t third) {
    setCommand(TOKEN_HELP_VWCLI, TOKEN_CPID_HELP);
    appendTokenIdOption(TOKEN_HELP_TAG, first);
    appendTokenIdOption(TOKEN_HELP_TAG, second);
    appendTokenIdOption(TOKEN_HELP_TAG, third);
}

const char* intToText(int32_t value) {
    static char buffer[12];
    return intToTextBuffer(value, buffer);
}

char* intToTextBuffer(int32_t value, char* buffer) {
    snprintf(buffer, 12, "%d", value);
    return buffer;
}

int leadingNumber(const char* text) { return KeyValue::textToInt(text); }

const char* sizeToBlockCountText(const char* text, uint16_t unitToken) {
    static char buffer[24];
    uint64_t whole = 0;
    uint32_t thousandths = 0;
    parseDecimalSize(text ? text : "", &whole, &thousandths);
    uint16_t unit = SIZE_UNIT_MB;
    switch (unitToken) {
        case TOKEN_SZ_KB:
            unit = SIZE_UNIT_KB;
            break;
        case TOKEN_SZ_GB:
            unit = SIZE_UNIT_GB;
            break;
        case TOKEN_SZ_TB:
            unit = SIZE_UNIT_TB;
            break;
        default:
            break;
    }
    uint64_t blocks = 0;
    sizeToBlocks(unit, whole, thousandths, thousandths != 0, &blocks);
    snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(blocks));
    return buffer;
}

void reportSyntaxError(void*, const char* message) {
    printConsoleText("\n");
    printConsoleText(message ? message : "");
    printConsoleText("\n\n");
}

NumberRange parseRange(const char* text) {
    NumberRange range{0, 0};
    if (!text) return range;
    range.low = KeyValue::textToInt(text);
    const char* dash = strchr(text, '-');
    range.high = dash ? KeyValue::textToInt(dash + 1) : range.low;
    if (range.low > range.high) {
        int32_t t = range.low;
        range.low = range.high;
        range.high = t;
    }
    return range;
}

bool appendRangeOptions(uint16_t tokenId, const char* text, uint32_t maxCount) {
    return forEachInRange(text, [tokenId, maxCount](int32_t n) {
        appendOption(tokenId, intToText(n));
        return optionCount(tokenId) <= maxCount && n <= 255;
    });
}

bool allOptionsAtMost(uint16_t tokenId, int32_t limit) {
    if (!g_currentKeyValueList) return true;
    for (auto it = g_currentKeyValueList->begin(); it != g_currentKeyValueList->end(); ++it)
        if (*it && (*it)->getTokenId() == tokenId && (*it)->getSIntValue() > limit) return false;
    return true;
}

bool firstOptionAtMost(uint16_t tokenId, int32_t limit) {
    KeyValue* first = optionAt(tokenId, 0);
    return !first || first->getSIntValue() <= limit;
}

bool noDuplicateValues(uint16_t tokenId) {
    if (!g_currentKeyValueList) return true;
    for (auto a = g_currentKeyValueList->begin(); a != g_currentKeyValueList->end(); ++a) {
        if (!*a || (*a)->getTokenId() != tokenId) continue;
        auto b = a;
        for (++b; b != g_currentKeyValueList->end(); ++b)
            if (*b && (*b)->getTokenId() == tokenId && (*b)->getSIntValue() == (*a)->getSIntValue()) return false;
    }
    return true;
}

bool textAtMost(const char* text, int32_t limit) { return KeyValue::textToInt(text) <= limit; }

void appendCommaSeparated(uint16_t tokenId, const char* text) {
    if (!text) return;
    std::string piece;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!piece.empty()) appendOption(tokenId, piece.c_str());
            piece.clear();
            if (*p == '\0') break;
        } else {
            piece += *p;
        }
    }
}

void resetDriveList() {
    g_driveListEnclosure = 65535;
    g_driveCounter = 0;
}

bool appendDriveEntry(const char* slot, int32_t enclosure) {
    char buffer[12];
    appendOption(TOKEN_OBJ_PD, slot);
    appendOption(TOKEN_OBJ_ENCLOSURE, intToTextBuffer(enclosure, buffer));
    ++g_driveCounter;
    // Slots and enclosures are bounded as in object paths, so no value wraps later.
    return optionCount(TOKEN_OBJ_PD) <= 255 && optionCount(TOKEN_OBJ_ENCLOSURE) <= 65535 && textAtMost(slot, 255) &&
           enclosure <= 65535;
}

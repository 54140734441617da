// The scanner's procedures and process-wide scan state, apart from the flex rules.
#include "frontend/lexer/ScanRules.h"

#include <strings.h>
#include <cctype>
#include <cstring>
#include <memory>

#include "frontend/lexer/KeywordTables.h"
#include "frontend/lexer/Scanner.h"
#include "frontend/lexer/TokenValueInt.h"
#include "frontend/lexer/TokenValueStr.h"

ArrayList<Token*>* g_tokenList = nullptr;
bool g_newSyntax = false;
uint16_t g_keywordContext = 0;
bool g_directValueMode = false;
bool g_expectValue = false;
bool g_valueAfterSeparator = false;
bool g_mirrorSeen = false;

namespace {

const char* g_commandText = "";
const char* g_readPosition = "";

bool isOneOf(uint16_t id, const uint16_t* ids, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}

// Value keywords: after them the next value is taken whole.
const uint16_t kValueKeywords[] = {179, 346, 396, 397, 398, 399, 509, 582, 583, 584, 585, 589,
                                   590, 591, 592, 594, 680, 842, 894, 919, 920, 923, 960};
// First words after which value keywords take the next word directly.
const uint16_t kDirectFirstWords[] = {30,  55,  84,  85,  87,  89,  105, 107, 179, 346, 397, 398, 509, 582, 583,
                                      584, 585, 589, 590, 591, 592, 593, 594, 680, 842, 894, 919, 920, 923, 960};

#define RAV_COUNT(a) (sizeof(a) / sizeof((a)[0]))

// Copy of the matched text: the semantic value (leading blanks removed) and
// the word to look up (old syntax: without one leading dash), trimmed in place.
struct WordCopy {
    std::string value;
    std::string word;
};

WordCopy copyWord(const char* matched, bool dropLeadingBlanks) {
    std::string copy(matched);
    if (dropLeadingBlanks) {
        size_t first = copy.find_first_not_of(" \t");
        copy.erase(0, first == std::string::npos ? copy.size() : first);
    }
    size_t start = (!g_newSyntax && !copy.empty() && copy[0] == '-') ? 1 : 0;
    std::string word = copy.substr(start);
    size_t first = word.find_first_not_of(" \t\n\v\f\r");
    if (first == std::string::npos)
        word.clear();
    else
        word = word.substr(first, word.find_last_not_of(" \t\n\v\f\r") - first + 1);
    // The value shares the trimmed word; the old-syntax dash stays in front of it.
    WordCopy result;
    result.word = word;
    result.value = (start ? std::string("-") : std::string()) + word;
    return result;
}

}  // namespace

void resetScanState() {
    g_keywordContext = 0;
    g_directValueMode = false;
    g_expectValue = false;
    g_valueAfterSeparator = false;
    g_mirrorSeen = false;
}

ArrayList<Token*>* startTokenList(const char* text) {
    g_commandText = text ? text : "";
    g_readPosition = g_commandText;
    // Every token takes at least one character, so a list sized by the text never grows:
    // growing by 4 slots at a time would copy the list once per 4 tokens of a long line.
    size_t length = strlen(g_commandText);
    size_t capacity = length < 4 ? 4 : length < ArrayList<Token*>::kMaxCount ? length : ArrayList<Token*>::kMaxCount;
    g_tokenList = new ArrayList<Token*>(static_cast<uint16_t>(capacity));
    return g_tokenList;
}

size_t readScannerInput(char* buffer, size_t maximum) {
    size_t rest = strlen(g_readPosition);
    size_t count = rest < maximum ? rest : maximum;
    memcpy(buffer, g_readPosition, count);
    g_readPosition += count;
    return count;
}

int scannerWrap() { return 1; }

void lookupKeyword(uint16_t context, const char* word, uint16_t* id, uint16_t* nextContext) {
    const KeywordEntry* table = g_newSyntax ? newSyntaxKeywordTable : legacyKeywordTable;
    uint32_t size = g_newSyntax ? newSyntaxKeywordTableSize : legacyKeywordTableSize;
    for (uint32_t i = 0; i < size; ++i) {
        const KeywordEntry& row = table[i];
        if ((row.context == context || row.context == 0xFFFF) && strcasecmp(row.keyword, word) == 0) {
            *id = row.token;
            *nextContext = row.nextContext;
            return;
        }
    }
    *id = TOKEN_UNKNOWN;
}

char* trimTrailingWhitespace(char* text) {
    size_t n = strlen(text);
    while (n > 0 && isspace(static_cast<unsigned char>(text[n - 1]))) text[--n] = '\0';
    return text;
}

char* trimLeadingWhitespace(char* text) {
    size_t skip = 0;
    while (text[skip] && isspace(static_cast<unsigned char>(text[skip]))) ++skip;
    if (skip) memmove(text, text + skip, strlen(text + skip) + 1);
    return text;
}

const char* skipLeadingDash(const char* text) { return text[0] == '-' ? text + 1 : text; }

namespace {

// The list keeps the token unless it is full; a dropped token is freed here.
void keepToken(std::unique_ptr<Token> token) {
    if (!g_tokenList) return;
    g_tokenList->add(token.get());
    if (!g_tokenList->isFull()) token.release();
}

}  // namespace

void appendScannedToken(uint16_t id, const char* text) {
    if (g_tokenList) keepToken(std::make_unique<Token>(id, new TokenValueStr(text)));
}

void appendNumberToken(int32_t number) {
    if (g_tokenList) keepToken(std::make_unique<Token>(TOKEN_NUMBER, new TokenValueInt(number)));
}

int tokenOrOverflow(int token) {
    // A full list dropped the token: end the line with a token no rule accepts.
    if (g_tokenList && g_tokenList->isFull()) return kTokenListOverflow;
    return token;
}

bool readPlainNumber(const char* digits, int32_t* number) {
    int64_t value = 0;
    for (const char* p = digits; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value >= 2147483647) return false;
    }
    *number = static_cast<int32_t>(value);
    return true;
}

ScanStep firstWordStep(const char* matched) {
    WordCopy copy = copyWord(matched, true);
    ScanStep step{TOKEN_UNKNOWN, copy.value, kScanSame};
    uint16_t id = TOKEN_UNKNOWN;
    uint16_t next = g_keywordContext;
    lookupKeyword(g_keywordContext, copy.word.c_str(), &id, &next);
    if (id == TOKEN_UNKNOWN) return step;
    appendScannedToken(id, copy.word.c_str());
    g_keywordContext = next;
    if (isOneOf(id, kDirectFirstWords, RAV_COUNT(kDirectFirstWords))) {
        g_directValueMode = true;
        step.mode = kScanWord;
    } else if (id == TOKEN_ADPSETSASA || id == TOKEN_ADPSETSUBOEMID) {
        step.mode = kScanValue;
    } else if (id == TOKEN_LEGACY) {
        g_directValueMode = true;
        step.mode = kScanValue;
    } else {
        step.mode = kScanWord;
    }
    step.token = tokenOrOverflow(id);
    return step;
}

ScanStep laterWordStep(const char* matched) {
    WordCopy copy = copyWord(matched, false);
    ScanStep step{TOKEN_UNKNOWN, copy.value, kScanSame};
    uint16_t id = TOKEN_UNKNOWN;
    uint16_t next = 0xFFFF;
    lookupKeyword(g_keywordContext, copy.word.c_str(), &id, &next);
    if (id == TOKEN_UNKNOWN) return step;
    appendScannedToken(id, copy.word.c_str());
    if (isOneOf(id, kValueKeywords, RAV_COUNT(kValueKeywords))) {
        if (g_directValueMode || !g_newSyntax) step.mode = kScanValue;
        g_expectValue = true;
    } else if (id == TOKEN_KEY || id == TOKEN_NAME || id == TOKEN_FILEPATH) {
        if (g_directValueMode) step.mode = kScanValue;
        g_expectValue = true;
    } else if (id == TOKEN_SOURCE_PATH) {
        if (g_directValueMode) step.mode = kScanValue;
        if (!g_mirrorSeen) g_expectValue = true;
    } else if (id == TOKEN_MIRROR) {
        g_mirrorSeen = true;
    } else if (id == TOKEN_STARTOFFSET || id == TOKEN_ENDOFFSET || id == TOKEN_SNAPSHOT_NAME || id == TOKEN_VIEW_NAME) {
        step.mode = kScanValue;
    } else if (id == TOKEN_LEGACY) {
        g_directValueMode = true;
        step.mode = kScanValue;
    } else if (next != 0xFFFF) {
        step.mode = next == 2 ? kScanValue : kScanSame;
    }
    step.token = tokenOrOverflow(id);
    return step;
}

bool separatorStep() {
    bool opens = g_expectValue;
    if (opens) g_valueAfterSeparator = true;
    g_expectValue = false;
    return opens;
}

ScanStep valueStep(const char* text) {
    ScanStep step{TOKEN_ALPHANUM_CONSTANT, text, kScanWord};
    if (!g_directValueMode) {
        appendScannedToken(TOKEN_ALPHANUM_CONSTANT, text);
        step.token = tokenOrOverflow(TOKEN_ALPHANUM_CONSTANT);
        return step;
    }
    g_directValueMode = false;
    const char* word = g_newSyntax ? text : skipLeadingDash(text);
    uint16_t id = TOKEN_UNKNOWN;
    uint16_t next = 0xFFFF;
    lookupKeyword(g_keywordContext, word, &id, &next);
    int token = TOKEN_ALPHANUM_CONSTANT;
    switch (id) {
        case TOKEN_PAGE:
        case TOKEN_PAGEBRK:
        case TOKEN_SILENT:
        case TOKEN_NOLOG:
        case TOKEN_JSON:
            token = g_valueAfterSeparator ? static_cast<int>(TOKEN_ALPHANUM_CONSTANT) : static_cast<int>(id);
            break;
        case TOKEN_APP_LOG_FILE_NAME:
            token = id;
            step.mode = kScanSame;
            break;
        case TOKEN_HELP:
        case TOKEN_HELP_SHT:
        case TOKEN_Q_MARK:
        case TOKEN_KEYID:
            token = id;
            break;
        default:
            break;
    }
    appendScannedToken(static_cast<uint16_t>(token), text);
    g_valueAfterSeparator = false;
    step.token = tokenOrOverflow(token);
    return step;
}

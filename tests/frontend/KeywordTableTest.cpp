// The main keyword table as data, and look-ups under first-word and later contexts.
#include <gtest/gtest.h>

#include <strings.h>
#include <map>
#include <set>
#include <string>

#include "command/TokenIds.h"
#include "frontend/lexer/KeywordTables.h"
#include "frontend/lexer/Scanner.h"

namespace {

// Checks the main keyword table row by row and then tries single look-ups through lookupKeyword().
// The walk relies on two kinds of rows, context 0 for the first word of a line and 0xFFFF for
// later words, and fixes their order, uniqueness and counts. The look-ups show how the context
// decides which meaning a word gets and which context follows.
std::string upper(const char* s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return u;
}

}  // namespace

TEST(KeywordTable, MainTableWalk) {
    std::set<uint16_t> declared;
// Both kinds of declaration are collected, because rows may refer to legacy-only tokens as well.
#define RAV_MAIN_TOKEN(name, number, keyword) declared.insert(number);
#define RAV_LEGACY_ONLY_TOKEN(name, number, keyword) declared.insert(number);
#include "command/tokens.def"

    std::set<std::string> firstWords, anyWords;
    uint32_t firstRows = 0;
    bool anySeen = false;
    for (uint32_t i = 0; i < newSyntaxKeywordTableSize; ++i) {
        const KeywordEntry& row = newSyntaxKeywordTable[i];
        ASSERT_TRUE(row.context == 0 || row.context == 0xFFFF) << row.keyword;
        std::string word = upper(row.keyword);
        if (row.context == 0) {
            // First-word rows come before every any-context row.
            EXPECT_FALSE(anySeen) << row.keyword;
            // A next context of 0 would make the following word be looked up as a first word
            // again.
            EXPECT_NE(row.nextContext, 0) << row.keyword;
            // Spellings are compared in upper case because look-ups ignore case, so two rows
            // differing only in case would collide.
            EXPECT_TRUE(firstWords.insert(word).second) << "repeated first word " << row.keyword;
            ++firstRows;
        } else {
            anySeen = true;
            EXPECT_TRUE(row.nextContext == 0xFFFF || row.nextContext == 2) << row.keyword;
            EXPECT_TRUE(anyWords.insert(word).second) << "shadowed spelling " << row.keyword;
            EXPECT_TRUE(row.token == 256 || declared.count(row.token)) << row.keyword;
        }
    }
    EXPECT_EQ(firstRows, 146u);
    EXPECT_EQ(firstWords.size(), 146u);
    EXPECT_EQ(newSyntaxKeywordTableSize, 871u);
}

TEST(KeywordTable, LookupsByContext) {
    // The syntax flag is a global shared with other tests. The checks below are EXPECTs, which
    // don't leave the test, so the restore at the end is reached even after a failure.
    bool saved = g_newSyntax;
    g_newSyntax = true;
    struct Case {
        uint16_t context;
        const char* word;
        uint16_t id;
        uint16_t next;  // 1 when the look-up must leave the context untouched
    } cases[] = {
        {0, "show", TOKEN_SHOW, 0xFFFF},
        {0xFF01, "ShOw", TOKEN_SHOW, 0xFFFF},
        {0, "V", TOKEN_CLIVERSION, 0xFFFF},
        {0xFFFF, "v", TOKEN_OBJ_VD, 0xFFFF},
        {0xFFFF, "VALL", TOKEN_OBJ_VD_ALL, 0xFFFF},
        {0xFFFF, "disable", TOKEN_DISABLE, 0xFFFF},
        {0xFFFF, "MAXIMUMWITHOUTCACHING", TOKEN_MAX_NOCACH, 0xFFFF},
        {0xFFFF, "maxnocache", TOKEN_MAX_NOCACH, 0xFFFF},
        {0xFFFF, "PAGETYPE", TOKEN_PAGETYPE, 2},
        {0xFFFF, "STARTTIME", TOKEN_STARTTIME, 0xFFFF},
        {0xFFFF, "file", TOKEN_FILEPATH, 2},
        {0, "PHYERRORCOUNTERS", 74, 0xFF00 + 74},
        {0xFFFF, "PHYERRORCOUNTERS", TOKEN_PHY_ERROR_COUNTERS, 0xFFFF},
        {0, "ADPALLINFO", 2, 0xFF00 + 2},
        {0xFF02, "ADPALLINFO", TOKEN_UNKNOWN, 1},
        {0xFFFF, "nosuchword", TOKEN_UNKNOWN, 1},
        {0xFFFF, "ENBLAUTO", 256, 0xFFFF},
        {0xFFFF, "\\", TOKEN_SLASH, 0xFFFF},
    };
    for (const Case& c : cases) {
        // next starts at 1, so a failed look-up shows up as an unchanged 1. A legacy first word
        // can pass its number on: "ADPALLINFO" has id 2 and sets 0xFF02, and in that context the
        // same word is unknown.
        uint16_t id = 0, next = 1;
        lookupKeyword(c.context, c.word, &id, &next);
        EXPECT_EQ(id, c.id) << c.word;
        EXPECT_EQ(next, c.next) << c.word;
    }
    g_newSyntax = saved;
}

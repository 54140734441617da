// One walk over the legacy keyword table: contexts, next contexts, spellings and counts.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "frontend/lexer/KeywordTables.h"

namespace {

std::string upper(const char* text) {
    std::string s(text);
    for (char& ch : s) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return s;
}

TEST(LegacyKeywordTable, RowsAreWellFormed) {
    std::set<std::string> firstWords;
    std::set<std::string> laterWords;
    std::set<uint16_t> commandTokens;
    unsigned firstRows = 0;
    bool laterRowSeen = false;
    for (uint32_t i = 0; i < legacyKeywordTableSize; ++i) {
        const KeywordEntry& row = legacyKeywordTable[i];
        ASSERT_NE(nullptr, row.keyword);
        std::string word = upper(row.keyword);
        EXPECT_FALSE(word.empty());
        EXPECT_NE(534, row.token) << word;
        EXPECT_LE(row.token, 536) << word;
        if (row.context == 0) {
            // First words come before every any-position row, so they win the first word.
            EXPECT_FALSE(laterRowSeen) << word;
            EXPECT_NE(0, row.nextContext) << word;
            EXPECT_TRUE(firstWords.insert(word).second) << "duplicate first word " << word;
            commandTokens.insert(row.token);
            ++firstRows;
        } else {
            laterRowSeen = true;
            EXPECT_EQ(0xFFFF, row.context) << word;
            EXPECT_TRUE(row.nextContext == 0xFFFF || row.nextContext == 2) << word;
            EXPECT_TRUE(laterWords.insert(word).second) << "duplicate word " << word;
        }
    }
    EXPECT_EQ(158u, firstRows);
    EXPECT_EQ(326u, laterWords.size());
}

TEST(LegacyKeywordTable, SpellingsThatDependOnTheirPlace) {
    struct Case {
        const char* word;
        uint16_t context;
        uint16_t token;
        uint16_t nextContext;  // 0: not compared
    } cases[] = {
        {"V", 0, 1, 0xFFFF},     // the old version word
        {"VERSION", 0, 121, 0},  // its own command, not the version word
        {"H", 0, 156, 0xFFFF},
        {"H", 0xFFFF, 156, 0xFFFF},
        {"ENBLAUTO", 0xFFFF, 256, 0xFFFF},
        {"F", 0xFFFF, 278, 2},          // a file name follows
        {"NAME", 0xFFFF, 367, 0xFFFF},  // a value only after some first words
        {"APPLOGFILE", 0xFFFF, 347, 2},
        {"limitMaxRateSATA", 0xFFFF, 482, 0xFFFF},
    };
    for (const Case& c : cases) {
        const KeywordEntry* found = nullptr;
        for (uint32_t i = 0; i < legacyKeywordTableSize && found == nullptr; ++i) {
            const KeywordEntry& row = legacyKeywordTable[i];
            if (row.context == c.context && upper(row.keyword) == upper(c.word)) {
                found = &row;
            }
        }
        ASSERT_NE(nullptr, found) << c.word;
        EXPECT_EQ(c.token, found->token) << c.word;
        if (c.nextContext != 0) {
            EXPECT_EQ(c.nextContext, found->nextContext) << c.word;
        }
    }
}

// The old syntax's first words are those of the main table, with the old version word, one
// word less and the old syntax's own commands.
TEST(LegacyKeywordTable, FirstWordsFollowTheMainTable) {
    std::map<std::string, uint16_t> mainFirst;
    for (uint32_t i = 0; i < newSyntaxKeywordTableSize; ++i) {
        const KeywordEntry& row = newSyntaxKeywordTable[i];
        if (row.context == 0) {
            mainFirst.emplace(upper(row.keyword), row.token);
        }
    }
    std::map<std::string, uint16_t> legacyFirst;
    for (uint32_t i = 0; i < legacyKeywordTableSize; ++i) {
        const KeywordEntry& row = legacyKeywordTable[i];
        if (row.context == 0) {
            legacyFirst.emplace(upper(row.keyword), row.token);
        }
    }
    ASSERT_EQ(146u, mainFirst.size());
    mainFirst.erase("LANEINFO");
    mainFirst["V"] = 1;
    const std::map<std::string, uint16_t> ownWords = {
        {"PDDFFDIAG", 168},      {"PCISETLINKSPEED", 140}, {"ADPRESTART", 167},
        {"PERFMON", 178},        {"DPMSTAT", 117},         {"VERSION", 121},
        {"SELKOFLASHPROV", 170}, {"PDREMANUFACTURE", 172}, {"SELKOREMANUFACTURE", 173},
        {"FSHINT", 169},         {"CFGTIERVANECLR", 160},  {"ADPDOWNGRADE", 142},
        {"SECUREERASE", 119},
    };
    mainFirst.insert(ownWords.begin(), ownWords.end());
    EXPECT_EQ(mainFirst, legacyFirst);
}

}  // namespace

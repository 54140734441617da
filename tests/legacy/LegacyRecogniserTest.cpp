// The legacy recogniser over real scans of old-style lines, its token numbering and its renumbering shim.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frontend/legacy/LegacyRecogniser.h"
#include "frontend/lexer/Scanner.h"

namespace {

int recognise(const std::string& line) {
    g_newSyntax = false;
    startTokenList(line.c_str());
    void* scanner = createScanner();
    int result = parseLegacySyntax(scanner);
    destroyScanner(scanner);
    for (uint16_t i = 0; g_tokenList && i < g_tokenList->getCount(); ++i) {
        delete g_tokenList->get(i);
    }
    delete g_tokenList;
    g_tokenList = nullptr;
    return result;
}

struct LineCase {
    std::string line;
    int expected;
};

// The shared table of old-style lines (legacy_lines.txt, also read by the end-to-end test).
std::vector<LineCase> readLineCases() {
    std::ifstream in(RAV_LEGACY_LINES);
    std::vector<LineCase> cases;
    std::string row;
    while (std::getline(in, row)) {
        if (row.size() < 4 || row[0] == '#') {
            continue;
        }
        int expected = row[0] == 'A' ? kLegacyAccepted : row[0] == 'E' ? kLegacySyntaxError : kLegacyNotLegacy;
        size_t first = row.find('"');
        size_t last = row.rfind('"');
        cases.push_back({row.substr(first + 1, last - first - 1), expected});
    }
    return cases;
}

// Token numbers handed straight to the grammar, as the scanner would.
class FixedTokens : public LegacyTokenSource {
public:
    explicit FixedTokens(std::vector<int> tokens) : tokens(std::move(tokens)) {}
    int nextToken() override {
        ++read;
        return read <= tokens.size() ? tokens[read - 1] : 0;
    }
    std::vector<int> tokens;
    size_t read = 0;
};

TEST(LegacyRecogniser, LinesOfTheOldSyntax) {
    std::vector<LineCase> cases = readLineCases();
    ASSERT_GT(cases.size(), 300u);
    for (const LineCase& c : cases) {
        // The program ends every word with a blank.
        EXPECT_EQ(c.expected, recognise(c.line + " ")) << "line: \"" << c.line << "\"";
    }
}

TEST(LegacyRecogniser, LongAdapterListStaysWithinTheStack) {
    std::string line = "-AdpAllInfo -a";
    for (int i = 0; i < 400; ++i) {
        line += " " + std::to_string(i % 250);
    }
    EXPECT_EQ(kLegacyAccepted, recognise(line + " "));
}

TEST(LegacyRecogniser, RejectionAtTheFirstTokenReadsNothingMore) {
    // TOKEN_UNKNOWN first, then a perfect old-style rest.
    FixedTokens unknownFirst({534, 2, 352});
    EXPECT_EQ(kLegacyNotLegacy, runLegacyRecogniser(unknownFirst));
    EXPECT_EQ(1u, unknownFirst.read);

    // A syntax error stops the scan at the offending token.
    FixedTokens badThird({2, 352, 332, 353, 352, 352});
    EXPECT_EQ(kLegacySyntaxError, runLegacyRecogniser(badThird));
    EXPECT_EQ(3u, badThird.read);
}

TEST(LegacyRecogniser, NumbersOutsideTheLegacyRangeAreUndefined) {
    struct Case {
        std::vector<int> tokens;
        int expected;
    } cases[] = {
        // 256 and 257 are legacy tokens (patrol read auto and manual), not the generator's own.
        {{20, 256, 352}, kLegacyAccepted},
        {{20, 257, 352}, kLegacyAccepted},
        // The numbers the generator keeps for itself, sent by a scan, are no tokens at all.
        {{537}, kLegacyNotLegacy},
        {{538}, kLegacyNotLegacy},
        {{2, 537}, kLegacySyntaxError},
        // The help fall-back line scanned with the main table: "pleh ?".
        {{755, 165}, kLegacyNotLegacy},
        // 535 is declared by no legacy form.
        {{2, 535}, kLegacySyntaxError},
        {{0xFFFF}, kLegacyNotLegacy},
    };
    for (Case& c : cases) {
        FixedTokens source(c.tokens);
        EXPECT_EQ(c.expected, runLegacyRecogniser(source)) << "first token " << c.tokens[0];
    }
    EXPECT_EQ(0, translateLegacyToken(0));
    EXPECT_EQ(536, translateLegacyToken(536));
    EXPECT_EQ(translateLegacyToken(537), translateLegacyToken(60000));
}

// Every number the grammar reads carries the name the shared numbering gives it in the old syntax.
TEST(LegacyRecogniser, GrammarTokensFollowTheLegacyNumbering) {
    std::map<std::string, int> legacy;
#define RAV_MAIN_TOKEN(name, number, keyword) legacy[#name] = number;
#define RAV_LEGACY_ONLY_TOKEN(name, number, keyword) legacy[#name] = number;
#define RAV_LEGACY_RENUMBERED(name, number) legacy[#name] = number;
#include "command/tokens.def"
    legacy["TOKEN_PRENABLEAUTO"] = 256;

    int declared = 0;
    for (int code = 1; code <= kLastLegacyToken; ++code) {
        const char* name = legacyGrammarTokenName(code);
        ASSERT_NE(nullptr, name);
        std::string text(name);
        if (text.compare(0, 6, "TOKEN_") != 0) {
            continue;
        }
        ++declared;
        auto it = legacy.find(text);
        ASSERT_NE(legacy.end(), it) << text;
        EXPECT_EQ(it->second, code) << text;
    }
    EXPECT_GT(declared, 400);
}

}  // namespace

// Scanner: token numbers and values per mode, the token list, number limits and value mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/TokenIds.h"
#include "frontend/lexer/Scanner.h"
#include "frontend/lexer/TokenValueInt.h"

namespace {

struct Scanned {
    int id;
    std::string value;  // "(none)" when the scanner stored no value
    bool operator==(const Scanned& o) const { return id == o.id && value == o.value; }
};

std::ostream& operator<<(std::ostream& os, const Scanned& s) { return os << s.id << ":" << s.value; }

struct Scan {
    std::vector<Scanned> returned;
    std::vector<Scanned> listed;  // the token list, id and text
};

Scan scanLine(const std::string& line, bool newSyntax) {
    bool saved = g_newSyntax;
    g_newSyntax = newSyntax;
    Scan scan;
    testing::internal::CaptureStdout();
    ArrayList<Token*>* list = startTokenList(line.c_str());
    void* scanner = createScanner();
    for (int guard = 0; guard < 100; ++guard) {
        const char* value = nullptr;
        int id = scanToken(&value, scanner);
        if (id == 0) break;
        scan.returned.push_back({id, value ? value : "(none)"});
    }
    destroyScanner(scanner);
    testing::internal::GetCapturedStdout();
    for (uint16_t i = 0; i < list->getCount(); ++i) {
        Token* t = list->get(i);
        scan.listed.push_back({t->getId(), t->getValue()->toString()});
        delete t;
    }
    delete list;
    g_tokenList = nullptr;
    g_newSyntax = saved;
    return scan;
}

}  // namespace

TEST(Scanner, NewSyntaxTokens) {
    struct Case {
        const char* line;
        std::vector<Scanned> tokens;
    } cases[] = {
        {"/ c 0 show ", {{811, "/"}, {540, "c"}, {353, "0"}, {132, "show"}}},
        {"v ", {{121, "v"}}},
        {"show v ", {{132, "show"}, {663, "v"}}},
        {"ab-cd ", {{534, "ab"}, {534, "-cd"}}},
        {"show 1-2-3 ", {{132, "show"}, {652, "1-2"}, {810, "-3"}}},
        {"show 1-23-4 ", {{132, "show"}, {652, "1-23-4"}}},
        {"show 1.2345 ", {{132, "show"}, {355, "1.234"}, {353, "5"}}},
        {"show .5 ", {{132, "show"}, {355, ".5"}}},
        {"show - 5 ", {{132, "show"}, {810, "- 5"}}},
        {"show 2147483646 ", {{132, "show"}, {353, "2147483646"}}},
        {"show 2147483647 ", {{132, "show"}, {534, "(none)"}}},
        {"show name=a b ", {{132, "show"}, {367, "name"}, {500, "="}, {342, "a"}, {534, "b"}}},
        {"show file=x=y ", {{132, "show"}, {686, "file"}, {500, "="}, {342, "x=y"}}},
        {"show file= x ", {{132, "show"}, {686, "file"}, {500, "="}, {342, "x"}}},
        {"show \"a b\" ", {{132, "show"}, {342, "a b"}}},
        {"show \"\" ", {{132, "show"}, {534, "\"\""}}},
        {"show [1:2,3:4] ", {{132, "show"}, {354, "[1:2,3:4"}}},
        {"show [?:5] ", {{132, "show"}, {354, "[?:5"}}},
        {"show [:5] ", {{132, "show"}, {354, "[:5"}}},
        {"show [1,2] ", {{132, "show"}, {412, "[1,2"}}},
        {"show [] ", {{132, "show"}, {534, "[]"}}},
        {"show ? : , \\ ", {{132, "show"}, {165, "?"}, {479, ":"}, {557, ","}, {811, "\\"}}},
        {"ShOw | x ", {{132, "ShOw"}, {534, "x"}}},
        {"   ", {{534, ""}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(scanLine(c.line, true).returned, c.tokens) << c.line;
}

TEST(Scanner, TokenListHoldsRecognisedTokensOnly) {
    Scan scan = scanLine("show [1:2] zzz 2147483647 \"\" 7 ", true);
    std::vector<Scanned> expected = {{132, "show"}, {354, "1:2"}, {810, "\"\""}, {353, "7"}};
    EXPECT_EQ(scan.listed, expected);

    // A plain number's token carries its integer.
    g_newSyntax = true;
    ArrayList<Token*>* list = startTokenList("show 42 ");
    void* scanner = createScanner();
    const char* value = nullptr;
    while (scanToken(&value, scanner) != 0) {}
    destroyScanner(scanner);
    ASSERT_EQ(list->getCount(), 2);
    TokenValueInt* number = dynamic_cast<TokenValueInt*>(list->get(1)->getValue());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getIntValue(), 42);
    for (uint16_t i = 0; i < list->getCount(); ++i) delete list->get(i);
    delete list;
    g_tokenList = nullptr;
}

TEST(Scanner, OldSyntaxSkipsSlashesCommasAndSymbols) {
    Scan scan = scanLine("/ c 0 show ", false);
    for (const Scanned& s : scan.returned) EXPECT_NE(s.id, 811) << s;
    ASSERT_FALSE(scan.returned.empty());
    EXPECT_EQ(scan.returned[0], (Scanned{534, "/"}));
}

TEST(Scanner, EndOfInputRepeats) {
    g_newSyntax = true;
    ArrayList<Token*>* list = startTokenList("");
    void* scanner = createScanner();
    const char* value = nullptr;
    EXPECT_EQ(scanToken(&value, scanner), 0);
    EXPECT_EQ(scanToken(&value, scanner), 0);
    EXPECT_EQ(value, nullptr);
    destroyScanner(scanner);
    delete list;
    g_tokenList = nullptr;
}

TEST(Scanner, TrimHelpers) {
    char a[] = "  ab \t";
    EXPECT_STREQ(trimTrailingWhitespace(a), "  ab");
    EXPECT_STREQ(trimLeadingWhitespace(a), "ab");
    char empty[] = "";
    EXPECT_STREQ(trimTrailingWhitespace(empty), "");
    EXPECT_STREQ(skipLeadingDash("-aALL"), "aALL");
    EXPECT_STREQ(skipLeadingDash("aALL"), "aALL");
}

TEST(Scanner, FullTokenListEndsTheLineWithATokenNoRuleAccepts) {
    g_newSyntax = true;
    ArrayList<Token*>* fresh = startTokenList("show 5 ");
    delete fresh;
    // A list already at its 16-bit limit: the next token cannot be kept.
    ArrayList<Token*> full(0xFFFF);
    for (uint32_t i = 0; i < 0xFFFF; ++i) full.add(nullptr);
    g_tokenList = &full;
    void* scanner = createScanner();
    const char* value = nullptr;
    EXPECT_EQ(scanToken(&value, scanner), 0xFFFE);
    EXPECT_EQ(scanToken(&value, scanner), 0xFFFE);
    EXPECT_EQ(scanToken(&value, scanner), 0);
    destroyScanner(scanner);
    EXPECT_EQ(full.getCount(), 0xFFFF);
    EXPECT_TRUE(full.isFull());
    g_tokenList = nullptr;
}

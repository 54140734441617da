// The SYNTAX part of every manual page of the help table, filled in with values, parses, and
// the filled-in lines use every word that part names and no option it leaves out.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command/TokenIds.h"
#include "commands/help/HelpTable.h"
#include "grammar/GrammarCase.h"

namespace {

// Placeholder words of the usage notation: they stand for a value and name no option.
const std::set<std::string> kPlaceholderWords = {
    "x",        "y",     "s",      "e",     "n",        "a",           "b",     "c",          "xx",
    "yy",       "xxx",   "xxxx",   "xxxxx", "xxxxxxxx", "xxxxxxxxxx",  "val",   "value",      "filename",
    "filepath", "path",  "number", "hh",    "mm",       "ss",          "dd",    "ddd",        "yyyy",
    "yyyymmdd", "raidx", "z",      "cx",    "cy",       "subjectfile", "image", "bootloader", "it"};

// The lines of tests/grammar/detailed_lines.txt by row id: "id | line", '#' opens a comment.
std::map<uint32_t, std::vector<std::string>> readFilledLines() {
    const char* source = std::getenv("RAV_SOURCE");
    std::string path = std::string(source && *source ? source : RAV_SOURCE_DIR) + "/tests/grammar/detailed_lines.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::map<uint32_t, std::vector<std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t sep = line.find(" | ");
        if (sep == std::string::npos) {
            ADD_FAILURE() << "no separator: " << line;
            continue;
        }
        lines[std::stoul(line.substr(0, sep))].push_back(line.substr(sep + 3));
    }
    return lines;
}

// The usage of a manual page: from "SYNTAX:" to the blank line after it.
std::string syntaxOf(const std::string& text) {
    size_t at = text.find("SYNTAX:");
    if (at == std::string::npos) return "";
    at += 7;
    size_t end = text.find("\n\n", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Drops "<...>" spans that stand for one value (no choice, option or list inside them).
std::string withoutPlaceholders(std::string text) {
    for (size_t close; (close = text.find('>')) != std::string::npos;) {
        size_t open = text.rfind('<', close);
        if (open == std::string::npos) {
            text[close] = ' ';
            continue;
        }
        std::string inside = text.substr(open + 1, close - open - 1);
        if (inside.find_first_of("|[=") == std::string::npos)
            text.replace(open, close - open + 1, " ");
        else
            text[open] = text[close] = ' ';
    }
    return text;
}

// Lower-case runs of letters, object paths ("/cx", "/e252") and "%s" left out.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool path = false;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char ch = i < text.size() ? text[i] : ' ';
        if (std::isalpha(static_cast<unsigned char>(ch))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            continue;
        }
        if (!word.empty() && !path && !(i >= word.size() + 1 && text[i - word.size() - 1] == '%'))
            words.push_back(word);
        word.clear();
        if (ch == '/') path = true;
        if (ch == ' ' || ch == '\t' || ch == '\n') path = false;
    }
    return words;
}

// The option words of a filled-in line: every word but the value after each '='.
std::vector<std::string> optionWordsOf(const std::string& line) {
    std::string names;
    for (size_t i = 0; i < line.size(); ++i) {
        names += line[i];
        if (line[i] != '=') continue;
        size_t at = line.find_first_not_of(' ', i + 1);
        if (at == std::string::npos) break;
        size_t end = line.find(' ', at);
        i = (end == std::string::npos ? line.size() : end) - 1;
    }
    return wordsOf(names);
}

// The manual pages by row id: the rows with the detailed tag alone (the closing note has both).
std::map<uint32_t, const HelpEntry*> manualPages() {
    uint32_t count = 0;
    const HelpEntry* table = getHelpTable(&count);
    EXPECT_EQ(count, kHelpRowCount);
    std::map<uint32_t, const HelpEntry*> pages;
    for (uint32_t i = 0; i < count; ++i)
        if (table[i].tokenIds.contains(TOKEN_TAG_DETAILED) && !table[i].tokenIds.contains(TOKEN_TAG_CMDSYTX))
            pages[kHelpRows[i].id] = &table[i];
    return pages;
}

}  // namespace

TEST(DetailedHelpSyntax, EveryRowHasFilledLinesThatParse) {
    const std::map<uint32_t, const HelpEntry*> pages = manualPages();
    EXPECT_FALSE(pages.empty());
    std::map<uint32_t, std::vector<std::string>> filled = readFilledLines();
    for (const auto& [row, page] : pages) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_FALSE(syntaxOf(page->usageText).empty());
        EXPECT_FALSE(filled[row].empty());
        for (const std::string& line : filled[row]) {
            SCOPED_TRACE(line);
            ParsedLine parsed = parseLine(line);
            EXPECT_TRUE(parsed.accepted) << parsed.message;
        }
    }
    for (const auto& entry : filled)
        EXPECT_TRUE(pages.count(entry.first) != 0) << "row " << entry.first << " is no manual page";
}

TEST(DetailedHelpSyntax, FilledLinesUseTheWordsOfTheirSyntax) {
    std::map<uint32_t, std::vector<std::string>> filled = readFilledLines();
    for (const auto& [row, page] : manualPages()) {
        SCOPED_TRACE("row " + std::to_string(row));
        std::set<std::string> named;
        for (const std::string& w : wordsOf(withoutPlaceholders(syntaxOf(page->usageText))))
            if (kPlaceholderWords.count(w) == 0) named.insert(w);
        std::set<std::string> used;
        for (const std::string& line : filled[row]) {
            for (const std::string& w : wordsOf(line)) used.insert(w);
            for (const std::string& w : optionWordsOf(line))
                EXPECT_TRUE(named.count(w) != 0) << "\"" << w << "\" of " << line << " is not in the syntax";
        }
        for (const std::string& w : named) EXPECT_TRUE(used.count(w) != 0) << "no line uses \"" << w << "\"";
    }
}

// Help table checks: row layout, per-section and per-column counts, first lines, texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command/TokenIds.h"
#include "commands/help/HelpTable.h"

namespace {

// Keeps the stored order, so a comparison with the golden ids is sensitive to order. The twin
// search has to go through multisets to ignore it.
std::vector<int> idsOf(const HelpEntry& e) {
    std::vector<int> ids;
    for (int id : e.tokenIds) ids.push_back(id);
    return ids;
}

// The sections in table order: usage rows, manual pages, the closing note. A row added changes
// these counts (and those of the tests below), never another row's id.
const uint32_t kUsageRows = 442;
// With the note this gives 442 + 444 + 1 = 887 rows: usage rows at indices 0 to 441, manual pages
// at 442 to 885 and the note at 886.
const uint32_t kManualPages = 444;

// The second condition matters for the closing note, which carries both tags and must fall into
// neither section.
bool isUsageRow(const HelpEntry& e) {
    return e.tokenIds.contains(TOKEN_TAG_CMDSYTX) && !e.tokenIds.contains(TOKEN_TAG_DETAILED);
}

bool isManualPage(const HelpEntry& e) {
    return e.tokenIds.contains(TOKEN_TAG_DETAILED) && !e.tokenIds.contains(TOKEN_TAG_CMDSYTX);
}

// The entry of the row with id `id`.
const HelpEntry& row(const HelpEntry* t, uint16_t id) {
    // An unknown id comes back as kHelpRowCount. The check is non-fatal because a fatal one cannot
    // be used in a function that returns a value; row 0 then stands in, so that the reference
    // stays valid.
    const uint32_t index = helpRowIndex(id);
    EXPECT_LT(index, kHelpRowCount) << "no row " << id;
    return t[index < kHelpRowCount ? index : 0];
}

const HelpEntry* table() {
    uint32_t count = 0;
    const HelpEntry* t = getHelpTable(&count);
    // The tests loop up to kHelpRowCount instead of this count, so the two have to agree for their
    // indices to fit the table.
    EXPECT_EQ(count, kHelpRowCount);
    return t;
}

std::string firstLine(const char* text) {
    const char* end = std::strchr(text, '\n');
    return end ? std::string(text, end) : std::string(text);
}

size_t countOf(const std::string& text, const std::string& piece) {
    size_t n = 0;
    // The search resumes one character after the last match, so overlapping matches would count
    // too. In "%%s" it finds two "%" but one "%s", a difference that the placeholder test relies
    // on.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// One line of help_rows.txt after parsing. A sameAs of 0 means that the row has a text of its own.
struct GoldenRow {
    uint32_t id;
    std::vector<int> ids;
    int cpId;
    int oemFilter;
    uint32_t sameAs;
    std::string firstLine;
};

// The expected rows in table order, one per line: id | ids | processor id | OEM filter | repeated row | first line.
std::vector<GoldenRow> readGolden() {
    const char* source = std::getenv("RAV_SOURCE");
    // RAV_SOURCE overrides the source directory that was built in; an empty value counts as unset.
    std::string path = std::string(source && *source ? source : RAV_SOURCE_DIR) + "/tests/help/help_rows.txt";
    std::ifstream in(path);
    // Not fatal here: a file that cannot be opened yields an empty list, and the caller's size
    // check then stops the test.
    EXPECT_TRUE(in.good()) << path;
    std::vector<GoldenRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        size_t at = 0;
        // Just the first five fields are split off. The sixth is the rest of the line, so a usage
        // line may itself contain " | ". For a line starting "7 | ", sep is 1, the field is "7"
        // and at moves to 4.
        for (int i = 0; i < 5; ++i) {
            size_t sep = line.find(" | ", at);
            fields.push_back(line.substr(at, sep - at));
            at = sep + 3;
        }
        GoldenRow g;
        g.id = std::stoul(fields[0]);
        std::istringstream ids(fields[1]);
        for (int id; ids >> id;) g.ids.push_back(id);
        g.cpId = std::stoi(fields[2]);
        g.oemFilter = std::stoi(fields[3]);
        g.sameAs = std::stoul(fields[4]);
        g.firstLine = line.substr(at);
        // The golden file spells a tab as a backslash and a t. Each replacement removes the match
        // it found, so searching again from the start comes to an end.
        for (size_t tab = g.firstLine.find("\\t"); tab != std::string::npos; tab = g.firstLine.find("\\t"))
            g.firstLine.replace(tab, 2, "\t");
        rows.push_back(g);
    }
    return rows;
}

}  // namespace

TEST(HelpTable, RowsMatchTheGivenIdsConditionsAndFirstLines) {
    const HelpEntry* t = table();
    std::vector<GoldenRow> golden = readGolden();
    // Fatal because the loop indexes golden by table position.
    ASSERT_EQ(golden.size(), kHelpRowCount);
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        const GoldenRow& g = golden[i];
        SCOPED_TRACE("row " + std::to_string(g.id));
        // Rows are paired by position. After one inserted or missing row all later pairs would be
        // shifted, so the test stops at the first wrong id instead of reporting hundreds.
        ASSERT_EQ(kHelpRows[i].id, g.id);
        EXPECT_EQ(idsOf(t[i]), g.ids);
        EXPECT_EQ(t[i].cpId, g.cpId);
        EXPECT_EQ(t[i].oemFilter, g.oemFilter);
        EXPECT_EQ(firstLine(t[i].usageText), g.firstLine);
        EXPECT_EQ(kHelpRows[i].sameAs, g.sameAs);
        if (g.sameAs != 0) {
            EXPECT_EQ(t[i].usageText, row(t, g.sameAs).usageText);
        }
    }
}

// Ids name rows: each is used once and none is 0; a repeat names a row above it.
TEST(HelpTable, IdsAreUniqueAndRepeatsNameAnEarlierRow) {
    std::set<uint16_t> seen;
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        SCOPED_TRACE("row " + std::to_string(kHelpRows[i].id));
        EXPECT_NE(kHelpRows[i].id, 0);
        EXPECT_TRUE(seen.insert(kHelpRows[i].id).second) << "id used twice";
        // The lookup has to be the exact inverse of the table position, since other tests reach
        // rows through it.
        EXPECT_EQ(helpRowIndex(kHelpRows[i].id), i);
        if (kHelpRows[i].sameAs != 0) {
            EXPECT_TRUE(seen.count(kHelpRows[i].sameAs) != 0) << "repeats no earlier row";
        }
    }
    // 0 is reserved as "no row" in sameAs, so looking it up must give the not-found value.
    EXPECT_EQ(helpRowIndex(0), kHelpRowCount);
}

TEST(HelpTable, SectionsCarryTheirTags) {
    const HelpEntry* t = table();
    ASSERT_EQ(kHelpRowCount, kUsageRows + kManualPages + 1);
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        SCOPED_TRACE("row " + std::to_string(kHelpRows[i].id));
        const bool shortTag = t[i].tokenIds.contains(TOKEN_TAG_CMDSYTX);
        const bool detailedTag = t[i].tokenIds.contains(TOKEN_TAG_DETAILED);
        const std::string text = t[i].usageText;
        if (i < kUsageRows) {
            EXPECT_TRUE(shortTag && !detailedTag);
            // compare with a start and a length is a prefix test: the text has to open with the
            // program name placeholder and a space.
            EXPECT_EQ(text.compare(0, 3, "%s "), 0);
        } else if (i < kUsageRows + kManualPages) {
            EXPECT_TRUE(detailedTag && !shortTag);
            EXPECT_EQ(text.compare(0, 4, "NAME"), 0);
        } else {
            // Both tags together let the note match a short as well as a verbose help request, so
            // it closes either list.
            EXPECT_TRUE(shortTag && detailedTag);
            EXPECT_EQ(text.compare(0, 2, "\n\n"), 0);
        }
        EXPECT_EQ(text.back(), '\n');
    }
}

TEST(HelpTable, IdListsHoldTwoToEightDistinctIds) {
    const HelpEntry* t = table();
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        std::vector<int> ids = idsOf(t[i]);
        // The set drops repeated ids, so a smaller size than the list's reveals a duplicate within
        // the row.
        std::set<int> distinct(ids.begin(), ids.end());
        EXPECT_GE(ids.size(), 2u) << "row " << kHelpRows[i].id;
        EXPECT_LE(ids.size(), 8u) << "row " << kHelpRows[i].id;
        EXPECT_EQ(distinct.size(), ids.size()) << "row " << kHelpRows[i].id;
    }
}

TEST(HelpTable, ColumnValueCounts) {
    const HelpEntry* t = table();
    std::map<int, int> oem;
    int noProcessor = 0, processorOnly = 0, processorAndOem = 0, oemWithoutProcessor = 0;
    std::map<int, int> perProcessor;
    int itShort = 0, itDetailed = 0;
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        ++oem[t[i].oemFilter];
        if (t[i].cpId == 0) {
            ++noProcessor;
            if (t[i].oemFilter != 0) ++oemWithoutProcessor;
        } else {
            ++perProcessor[t[i].cpId];
            // The conditional yields the counter itself, not a copy, so the increment reaches
            // whichever of the two was chosen.
            ++(t[i].oemFilter == 0 ? processorOnly : processorAndOem);
        }
        // Rows with the IT tag that are not usage rows all go to the detailed count.
        if (t[i].tokenIds.contains(TOKEN_TAG_IT)) ++(isUsageRow(t[i]) ? itShort : itDetailed);
    }
    // The totals check one another: 610 + 165 + 112 = 887 rows. Filter 0 covers 610 + 165 = 775 of
    // them, and the other filters add 28 + 45 + 39 = 112.
    EXPECT_EQ(noProcessor, 610);
    EXPECT_EQ(processorOnly, 165);
    EXPECT_EQ(processorAndOem, 112);
    // An OEM filter without a processor would have no effect, because the edition is not looked at
    // for such a row.
    EXPECT_EQ(oemWithoutProcessor, 0);
    EXPECT_EQ(oem, (std::map<int, int>{{0, 775}, {2, 28}, {3, 45}, {255, 39}}));
    EXPECT_EQ(itShort, 70);
    EXPECT_EQ(itDetailed, 48);

    const std::map<int, int> expected = {
        {2, 15},  {3, 8},    {4, 4},   {5, 2},   {12, 13}, {15, 3},  {18, 3},   {19, 2},  {22, 2},  {23, 4},
        {27, 28}, {31, 1},   {33, 6},  {36, 9},  {42, 4},  {45, 2},  {47, 1},   {55, 2},  {56, 2},  {57, 2},
        {59, 4},  {60, 4},   {61, 2},  {62, 4},  {63, 2},  {64, 2},  {65, 4},   {66, 4},  {67, 2},  {69, 2},
        {70, 4},  {71, 2},   {72, 4},  {73, 4},  {80, 4},  {83, 2},  {84, 2},   {85, 2},  {88, 2},  {89, 2},
        {93, 2},  {95, 4},   {96, 2},  {97, 2},  {98, 4},  {99, 2},  {100, 4},  {101, 4}, {102, 2}, {103, 8},
        {104, 8}, {105, 12}, {106, 2}, {107, 2}, {109, 2}, {111, 8}, {112, 22}, {113, 6}, {114, 10}};
    // The maps are compared whole, so a processor id that appears in the table but not in the list
    // fails as well. The counts add up to 165 + 112 = 277.
    EXPECT_EQ(perProcessor, expected);
}

TEST(HelpTable, RepeatedRowsShareOneText) {
    const HelpEntry* t = table();
    uint32_t ownTexts = 0;
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        if (kHelpRows[i].sameAs == 0) {
            ++ownTexts;
            EXPECT_NE(kHelpRows[i].text, nullptr) << "row " << kHelpRows[i].id;
        } else {
            // Strictly less, so a repeated row can name neither itself nor a later one.
            EXPECT_LT(helpRowIndex(kHelpRows[i].sameAs), i);
            // Character pointers are compared by address here, so an equal copy of the text would
            // not pass.
            EXPECT_EQ(t[i].usageText, row(t, kHelpRows[i].sameAs).usageText);
        }
    }
    // Leaves 887 - 859 = 28 rows that repeat another row's text.
    EXPECT_EQ(ownTexts, 859u);

    // Short rows that are not repeats print texts of their own, even where the first
    // lines agree (the edition variants differ further down).
    std::set<std::string> shortTexts;
    // The set holds contents, not addresses: two non-repeating usage rows with equal wording would
    // count once and lower the total.
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        if (isUsageRow(t[i]) && kHelpRows[i].sameAs == 0) shortTexts.insert(t[i].usageText);
    }
    EXPECT_EQ(shortTexts.size(), 427u);
}

TEST(HelpTable, MostShortRowsHaveADetailedTwin) {
    const HelpEntry* t = table();
    int twins = 0;
    for (uint32_t s = 0; s < kHelpRowCount; ++s) {
        if (!isUsageRow(t[s])) continue;
        // The wanted ids are the short row's with its section tag exchanged for the detailed one,
        // as though the same words had been asked for verbosely.
        std::vector<int> want = idsOf(t[s]);
        for (int& id : want)
            if (id == TOKEN_TAG_CMDSYTX) id = TOKEN_TAG_DETAILED;
        std::multiset<int> wantSet(want.begin(), want.end());
        for (uint32_t d = 0; d < kHelpRowCount; ++d) {
            if (!isManualPage(t[d])) continue;
            std::vector<int> have = idsOf(t[d]);
            // Stricter than promotion, which can reach a detailed row under another processor; a
            // pair like that is not counted here.
            if (std::multiset<int>(have.begin(), have.end()) == wantSet && t[d].cpId == t[s].cpId &&
                t[d].oemFilter == t[s].oemFilter) {
                ++twins;
                // One match is enough, so a short row adds at most one to the count.
                break;
            }
        }
    }
    // The other 442 - 403 = 39 usage rows have no detailed row with the same words and the same
    // conditions.
    EXPECT_EQ(twins, 403);
}

// "%s" is the only placeholder; a short text has one per usage line, each line that
// opens with the program name.
TEST(HelpTable, PlaceholdersAreProgramNamesOnly) {
    const HelpEntry* t = table();
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        const std::string text = t[i].usageText;
        SCOPED_TRACE("row " + std::to_string(kHelpRows[i].id));
        // Any other use of a percent sign, a doubled one included, would raise the left count
        // above the right.
        EXPECT_EQ(countOf(text, "%"), countOf(text, "%s"));
        if (isUsageRow(t[i])) {
            // The newline put in front lets the first line match the same pattern as the later
            // ones. A placeholder in the middle of a line raises just the left count and fails.
            EXPECT_EQ(countOf(text, "%s"), countOf("\n" + text, "\n%s "));
        }
    }
    EXPECT_EQ(countOf(row(t, 1).usageText, "%s"), 2u);
    EXPECT_EQ(countOf(row(t, 263).usageText, "%s"), 4u);
    EXPECT_EQ(countOf(row(t, 887).usageText, "%s"), 2u);
}

// A detailed text is a manual page: title, blank line, SYNTAX up to a blank line, DESCRIPTION,
// then OPTIONS, CONVENTION and closing notes, each part where present and in this order; the
// CONVENTION part explains every object that the syntax names.
TEST(HelpTable, DetailedTextsAreManualPages) {
    const HelpEntry* t = table();
    const std::vector<std::string> objects = {"/cx",   "/ex", "/sx",  "/vx",  "/dx", "/dall",
                                              "/fall", "/px", "/lnx", "/bbu", "/ov", "/mx"};
    // Counted so that pages which lost their CONVENTION part, along with the objects in their
    // syntax, would still be noticed.
    int withConvention = 0;
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        if (!isManualPage(t[i])) continue;
        SCOPED_TRACE("row " + std::to_string(kHelpRows[i].id));
        std::vector<std::string> lines;
        std::istringstream in(t[i].usageText);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0].compare(0, 4, "NAME"), 0);
        EXPECT_EQ(lines[1], "");
        EXPECT_EQ(lines[2].compare(0, 8, "SYNTAX: "), 0);
        size_t at = 3;
        // A long syntax may run over several lines. They are joined with spaces so that the object
        // search below sees all of it.
        std::string syntax = lines[2];
        while (at < lines.size() && !lines[at].empty()) syntax += " " + lines[at++];
        // at now stands on the blank line after the syntax, and a line must follow it because the
        // next check steps forward before reading.
        ASSERT_LT(at + 1, lines.size());
        EXPECT_EQ(lines[++at].compare(0, 12, "DESCRIPTION:"), 0);
        // The description is taken to be a single line. If it wrapped, its second line would reach
        // the check for "Note" below and fail there.
        ++at;
        if (at < lines.size() && lines[at].compare(0, 8, "OPTIONS:") == 0) {
            EXPECT_TRUE(at + 1 < lines.size() && lines[at + 1].compare(0, 4, "    ") == 0);
            // Runs over the indented option lines and leaves at on the first line that is not
            // indented, where the next part may begin.
            while (++at < lines.size() && lines[at].compare(0, 4, "    ") == 0) {}
        }
        std::set<std::string> explained;
        if (at < lines.size() && lines[at].compare(0, 11, "CONVENTION:") == 0) {
            ++withConvention;
            // Convention lines start with the object they explain, so the first word is collected.
            // A line without a space is taken whole.
            while (++at < lines.size() && lines[at].compare(0, 1, "/") == 0)
                explained.insert(lines[at].substr(0, lines[at].find(' ')));
        }
        // Whatever is left must begin with "Note", so a part that is out of order or has an
        // unknown heading shows up here.
        if (at < lines.size()) {
            EXPECT_EQ(lines[at].compare(0, 4, "Note"), 0) << lines[at];
        }
        for (const std::string& object : objects) {
            // The character after the first occurrence decides: "/cx" followed by a space names
            // the object, while "/cx" followed by another letter is part of a longer word.
            const size_t found = syntax.find(object);
            const bool named =
                found != std::string::npos &&
                !std::isalpha(static_cast<unsigned char>(syntax[std::min(found + object.size(), syntax.size() - 1)]));
            // Works in both directions: an object in the syntax without an explanation fails, and
            // so does an explanation for an object that the syntax does not name.
            EXPECT_EQ(named, explained.count(object) != 0) << object;
        }
    }
    // The system-level forms name no object.
    EXPECT_EQ(withConvention, 439);
}

// Each detailed text names the program once, in its syntax; a few show examples as well, and
// three write their syntax without the program name.
TEST(HelpTable, DetailedTextsNameTheProgramInTheirSyntax) {
    const HelpEntry* t = table();
    // Maps a row id to its number of placeholders where that is not 1. Rows 671 and 734, for
    // instance, have five, while a 0 marks a syntax without the program name.
    const std::map<uint32_t, size_t> others = {{453, 2}, {454, 2}, {671, 5}, {734, 5}, {598, 0}, {810, 0}, {811, 0}};
    for (uint32_t i = 0; i < kHelpRowCount; ++i) {
        if (!isManualPage(t[i])) continue;
        const uint32_t id = kHelpRows[i].id;
        const std::string text = t[i].usageText;
        auto other = others.find(id);
        EXPECT_EQ(countOf(text, "%s"), other == others.end() ? 1u : other->second) << "row " << id;
        // Rows expected to have no placeholder are left out of this check. Those with extra ones
        // are not, since their syntax must still open with the program name.
        if (other == others.end() || other->second != 0) {
            EXPECT_NE(text.find("SYNTAX: %s "), std::string::npos) << "row " << id;
        }
    }
}

// Row selection: edition and processor visibility, word matching, promotion to detailed rows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "command/TokenIds.h"
#include "commands/help/HelpFilter.h"
#include "commands/help/HelpTable.h"

namespace {

// The editions: the own one refuses only OEM id 2; the OEM ones accept one id each.
HelpVisibility edition(std::set<int> accepted, bool acceptAllBut = false, int oemFlag = 0,
                       std::set<int> unregistered = {}) {
    HelpVisibility v;
    // Processors count as registered unless the set lists them, so a case names just the ones it
    // takes away. The set is captured by value because the lambda outlives this call.
    v.isProcessorRegistered = [unregistered](uint16_t cp) { return unregistered.count(cp) == 0; };
    // Comparing with acceptAllBut turns the set from a list of accepted ids into a list of refused
    // ones. With {2} and true, id 2 gives true != true and is refused, while id 3 gives false !=
    // true and is accepted.
    v.isOemSupported = [accepted, acceptAllBut](uint8_t id) { return (accepted.count(id) != 0) != acceptAllBut; };
    v.buildOemFlag = oemFlag;
    return v;
}

HelpVisibility ownEdition(int oemFlag = 0, std::set<int> unregistered = {}) {
    // This predicate accepts id 3 too, yet EditionFilterRule expects the filter-3 row hidden here
    // until oemFlag is set. Acceptance of an id is therefore not enough by itself to show its row.
    return edition({2}, true, oemFlag, unregistered);
}

// A run on IT-family adapters only: help, controller show and show-all are registered.
HelpVisibility itFamilyOnly() {
    HelpVisibility v = ownEdition();
    // Replaces just the processor predicate; the OEM answers stay those of the own edition.
    v.isProcessorRegistered = [](uint16_t cp) {
        return cp == TOKEN_CPID_HELP || cp == TOKEN_CPID_CTRL_INFO || cp == TOKEN_CPID_CTRL_SWALL;
    };
    return v;
}

// What a help request prints: the promoted words, then the ids of the shown rows.
std::vector<int> select(std::vector<int> words, const HelpVisibility& v) {
    uint32_t count = 0;
    const HelpEntry* table = getHelpTable(&count);
    LinkedList<int> list;
    for (int w : words) list.pushBack(w);
    // Must come before the loop below, which matches rows against this same list. That is how a
    // request with a single short match ends up showing its detailed row.
    promoteHelpWordsToVerbose(table, count, list, v);
    std::vector<int> rows;
    for (uint32_t i = 0; i < count; ++i) {
        // Index i stands for the same row in both arrays; the id is read from kHelpRows.
        if (isHelpEntryShown(list, table[i], v)) rows.push_back(kHelpRows[i].id);
    }
    return rows;
}

const int kShort = TOKEN_TAG_CMDSYTX;
const int kDetailed = TOKEN_TAG_DETAILED;

}  // namespace

// The expected ids stand in table order, because select walks the table from the top. The vectors
// are compared whole, so an extra row fails a case just as a missing one does.
TEST(HelpFilter, RequestsSelectTheirRows) {
    struct Case {
        const char* request;
        std::vector<int> words;
        HelpVisibility visibility;
        std::vector<int> rows;
    };
    // Three rows match in the editions tried, so nothing is promoted. A change from the own
    // edition to OEM 2 swaps 7 and 10 for 8 and 11, while 13 stays.
    const std::vector<int> addVd = {TOKEN_TAG_CTRL, TOKEN_ADD, TOKEN_VD, kShort};
    // Used twice to show that promotion is not taken back: when the processor of detailed row 515
    // is missing, the result is empty rather than the short row.
    const std::vector<int> showSmart = {TOKEN_TAG_SLOT, TOKEN_TAG_SHOW, TOKEN_SMART, kShort};
    // The two diag cases belong together. With both processors present, 63 and 64 match and stay
    // short; without TOKEN_CPID_DIAG_OPTIONS one match is left, and it leads to 469.
    const Case cases[] = {
        {"/cx add vd help, own edition", addVd, ownEdition(), {7, 10, 13}},
        {"/cx add vd help, OEM 2 edition", addVd, edition({2}), {8, 11, 13}},
        {"/cx add vd help, OEM 3 edition", addVd, edition({3}), {9, 12, 13}},
        {"/cx add vd help, OEM-help switch on", addVd, ownEdition(1), {9, 12, 13}},
        {"/cx add vd help, no add-VD processor", addVd, ownEdition(0, {TOKEN_CPID_ADD_VD}), {}},
        {"/cx add vd verbose help, no add-VD processor",
         {TOKEN_TAG_CTRL, TOKEN_ADD, TOKEN_VD, kDetailed},
         ownEdition(0, {TOKEN_CPID_ADD_VD}),
         {}},
        {"/cx/ex show help: the enclosure tag, not the controller's",
         {TOKEN_TAG_ENCL, TOKEN_TAG_SHOW, kShort},
         ownEdition(),
         {14, 15, 16, 17}},
        {"one short match leads to its detailed row",
         {TOKEN_TAG_CTRL, TOKEN_TAG_SHOW, TOKEN_TERMLOG, kShort},
         ownEdition(),
         {475}},
        {"words in any order, repeated, with the wildcard",
         {TOKEN_TERMLOG, TOKEN_ASTERIX, kShort, TOKEN_TAG_SHOW, TOKEN_TAG_CTRL, TOKEN_TAG_SHOW},
         ownEdition(),
         {475}},
        {"promotion reaches a twin under another processor", showSmart, ownEdition(), {515}},
        {"promotion to a hidden twin finds nothing", showSmart, ownEdition(0, {TOKEN_CPID_SHOW_DRIVE_INFO}), {}},
        {"an IT row promotes to the detailed row without the IT tag",
         {TOKEN_TAG_CTRL, TOKEN_TAG_SHOW, TOKEN_TRACERNUMBER, kShort},
         ownEdition(),
         {626}},
        {"an OEM-only row is hidden in the own edition", {TOKEN_TAG_CTRL, TOKEN_SHUTDOWN, kShort}, ownEdition(), {}},
        {"an OEM-only row shows in its edition and promotes",
         {TOKEN_TAG_CTRL, TOKEN_SHUTDOWN, kShort},
         edition({2}),
         {803}},
        {"a row whose processor is missing does not count for the promotion",
         {TOKEN_TAG_CTRL, TOKEN_TAG_START, TOKEN_DIAG, kShort},
         ownEdition(0, {TOKEN_CPID_DIAG_OPTIONS}),
         {469}},
        {"two matches stay short", {TOKEN_TAG_CTRL, TOKEN_TAG_START, TOKEN_DIAG, kShort}, ownEdition(), {63, 64}},
        {"a combination that no row holds", {TOKEN_TAG_BBU, TOKEN_TAG_LANE, kShort}, ownEdition(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(select(c.words, c.visibility), c.rows) << c.request;
    }
}

TEST(HelpFilter, PlainAndVerboseHelpListASectionAndTheNote) {
    struct Case {
        const char* request;
        std::vector<int> words;
        HelpVisibility visibility;
        size_t rows;
        int first, last;
    };
    // Row 887, the closing note, ends both the plain and the verbose list. The IT list ends at 438
    // instead, because the added word leaves the note out.
    const Case cases[] = {
        {"help, own edition", {kShort}, ownEdition(), 407, 1, 887},
        {"help, OEM 2 edition", {kShort}, edition({2}), 402, 1, 887},
        {"help, OEM 3 edition", {kShort}, edition({3}), 410, 1, 887},
        {"help with only the IT family's processors registered", {kShort}, itFamilyOnly(), 311, 1, 887},
        {"verbose help", {kDetailed}, ownEdition(), 408, 443, 887},
        {"it help", {TOKEN_TAG_IT, kShort}, ownEdition(), 69, 1, 438},
    };
    for (const Case& c : cases) {
        std::vector<int> rows = select(c.words, c.visibility);
        // Fatal on purpose: front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(rows.empty()) << c.request;
        EXPECT_EQ(rows.size(), c.rows) << c.request;
        EXPECT_EQ(rows.front(), c.first) << c.request;
        EXPECT_EQ(rows.back(), c.last) << c.request;
    }
}

TEST(HelpFilter, EditionFilterRule) {
    const HelpEntry* table = getHelpTable(nullptr);
    // Rows are looked up by id, so rows added elsewhere do not disturb the test. Ids 1, 7, 8 and 9
    // must exist, since helpRowIndex returns kHelpRowCount for an id it does not find.
    const HelpEntry& own = table[helpRowIndex(7)];
    const HelpEntry& oem2 = table[helpRowIndex(8)];
    const HelpEntry& oem3 = table[helpRowIndex(9)];
    const HelpEntry& first = table[helpRowIndex(1)];
    struct Case {
        const char* edition;
        HelpVisibility visibility;
        bool own, oem2, oem3;  // rows 7, 8, 9: the same form under filters 255, 2 and 3
    };
    // The switch changes the outcome from row 7 to row 9 although the accepted ids stay the same.
    // An OEM edition that also accepts 255 shows both rows, so the filters do not exclude one
    // another.
    const Case cases[] = {
        {"own", ownEdition(), true, false, false},
        {"own, OEM-help switch on", ownEdition(1), false, false, true},
        {"OEM 2", edition({2}), false, true, false},
        {"OEM 3", edition({3}), false, false, true},
        {"OEM accepting 255 too", edition({3, 255}), true, false, true},
    };
    for (const Case& c : cases) {
        // The columns say which rows are shown while the function reports hidden ones, hence the
        // negation.
        EXPECT_EQ(!isHelpEntryHidden(own, c.visibility), c.own) << c.edition;
        EXPECT_EQ(!isHelpEntryHidden(oem2, c.visibility), c.oem2) << c.edition;
        EXPECT_EQ(!isHelpEntryHidden(oem3, c.visibility), c.oem3) << c.edition;
        // No processor condition: the edition is not looked at.
        EXPECT_FALSE(isHelpEntryHidden(first, c.visibility)) << c.edition;
    }
}

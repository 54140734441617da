// Column rules of the text-table writer over small tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/OutputSink.h"

using namespace json;

namespace {

// Renders small answers with the text writer and compares the whole output, covering column widths
// and alignment, empty cells, nested tables, escaped control characters and scalar formats.
// tableOf builds an answer whose member T is an array of rows, and render prints an answer and
// returns the captured text. render sets up the sink, format and page length on each call, so a
// case does not depend on the one before it. Expected tables start with kHead, the heading of T.
struct Cell {
    const char* name;
    UnknownElement value;
};

// A row holds just the cells listed for it; a cell left out is an absent member, not a null, which
// is how the cases make gaps.
Object tableOf(const std::vector<std::vector<Cell>>& rows) {
    Array table;
    for (const auto& row : rows) {
        Object o;
        for (const Cell& c : row) o[c.name] = c.value;
        table.append(o);
    }
    Object answer;
    answer["T"] = table;
    return answer;
}

std::string render(const Object& answer) {
    initOutput();
    setGlobalOutputFormat(kOutputText);
    setOutputPageLength(0);
    testing::internal::CaptureStdout();
    outputObject(answer);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The underline is as long as the label without its colon: one sign for T, seven for <PDs 0>
// further down.
const std::string kHead = "\nT :\n=\n\n";

// A column is as wide as its longest heading or cell plus one space. In the first case "10 GB"
// takes 5 and "bbbbbb" 6, so the rule has 5+1+6+1 = 13 dashes. Columns stand in the order in which
// members first appear, so Value, first seen in the second row, comes last. A name ending in &
// prints blank but keeps its width: DG& still takes 3 characters, giving 3+1+1+1 = 6 dashes.
TEST(LWriterColumns, AlignmentAndMissingOrExtraMembers) {
    struct Case {
        const char* what;
        Object answer;
        std::string body;
    } cases[] = {
        {"Size texts right-aligned, SIZES follows its first value",
         tableOf({{{"Size", String("1 GB")}, {"SIZES", String("a")}},
                  {{"Size", String("10 GB")}, {"SIZES", String("bbbbbb")}}}),
         "-------------\n Size SIZES  \n-------------\n 1 GB a      \n10 GB bbbbbb \n-------------\n"},
        {"a missing member leaves an empty cell",
         tableOf({{{"A", Integer(1)}, {"B", String("x")}}, {{"A", Integer(22)}}}),
         "-----\n A B \n-----\n 1 x \n22   \n-----\n"},
        {"a member first seen in a later row gets a column of its own",
         tableOf({{{"A", Integer(1)}}, {{"A", Integer(2)}, {"Extra", String("shown")}}}),
         "--------\nA Extra \n--------\n1       \n2 shown \n--------\n"},
        {"each cell under its own heading, whatever the member order or gaps of a row",
         tableOf({{{"Ctrl", Integer(0)}, {"Prop", String("Time")}, {"ErrCd", Integer(34)}},
                  {{"Prop", String("Perf")}, {"Value", String("none")}},
                  {{"Value", String("v")}, {"Ctrl", Integer(7)}}}),
         "----------------------\nCtrl Prop ErrCd Value \n----------------------\n"
         "   0 Time    34       \n     Perf       none  \n   7            v     \n----------------------\n"},
        {"a blank header for a name ending in &", tableOf({{{"DG&", String("0")}, {"X", Integer(5)}}}),
         "------\n    X \n------\n0   5 \n------\n"},
        {"legacy messages are not columns", tableOf({{{"A", Integer(1)}, {"Legacy Message", String("no")}}}),
         "--\nA \n--\n1 \n--\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(render(c.answer), kHead + c.body + "\n") << c.what;
}

// The number in <PDs 0> is not the row index: the value sits in the second row and still gets 0.
// The same label heads the nested table, which follows the outer one.
TEST(LWriterColumns, NestedValuesOfALaterRowAreLabelledByTheirOwnColumn) {
    Object a, b;
    a["ID"] = Integer(1);
    b["ID"] = Integer(2);
    Array pds;
    Object pd;
    pd["S"] = Integer(9);
    pds.append(pd);
    b["PDs"] = pds;
    Array rows;
    rows.append(a);
    rows.append(b);
    Object answer;
    answer["T"] = rows;
    EXPECT_EQ(render(answer),
              kHead +
                  "-------------\nID PDs       \n-------------\n 1           \n 2 <PDs 0>   \n-------------\n"
                  "\n<PDs 0>:\n=======\n\n--\nS \n--\n9 \n--\n\n");
}

// Control characters of texts print as \xNN; the writer's own line breaks and layout stay.
TEST(LWriterControlCharacters, EveryTextAndHeadingShowsThemEscaped) {
    Object value;
    value["Name"] = String("a\x1b[2Jb\rc\nd\x7f\n");

    Object freeText;
    freeText["Bad\tName"] = String("x");
    freeText["Legacy Message"] = String("line1\nline2\x07");
    Object status;
    status["Description"] = String("first\nsecond");
    freeText["Command Status"] = status;

    // Widths are measured on the escaped text: the heading N\x01 takes 5 characters and the cell
    // v\x0Aw takes 6, so the column is 6 wide and the rows stay aligned.
    Object row;
    row["N\x01"] = String("v\nw");
    Object nested;
    nested["K"] = Integer(1);
    row["L\x02"] = nested;
    Array rows;
    rows.append(row);
    Object table;
    table["T"] = rows;

    struct Case {
        const char* what;
        const Object& answer;
        std::string text;
    } cases[] = {
        {"a value keeps only the line feeds that end it", value, "Name = a\\x1B[2Jb\\x0Dc\\x0Ad\\x7F\n\n"},
        {"a label; free text and the command status keep their line feeds", freeText,
         "Bad\\x09Name = x\nline1\nline2\\x07\nDescription = first\nsecond\n\n"},
        {"a table's heading, cells and nested labels", table,
         kHead + "-------------------\nN\\x01  L\\x02       \n-------------------\n"
                 "v\\x0Aw <L\\x02 0>   \n-------------------\n\n<L\\x02 0>:\n=========\nK = 1\n\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(render(c.answer), c.text) << c.what;
}

// The break counts characters of the text, not of its escapes: 47 a and one control byte make 48,
// so the line ends after \x01 although 51 characters are printed.
TEST(LWriterControlCharacters, WrappedTextBreaksAfterEvery48CharactersOfTheText) {
    Object answer;
    answer["Hex"] = String(std::string(47, 'a') + "\x01" + std::string(2, 'b'), kTextWrapped);
    EXPECT_EQ(render(answer), "Hex = \n" + std::string(47, 'a') + "\\x01\nbb\n");
}

// The legacy message prints without a label, and Object Information does not appear in text
// output. 5000000000 needs more than 32 bits and must come out whole. An empty answer prints
// nothing, not even a line break.
TEST(LWriterColumns, ScalarsAndSpecialMembers) {
    Object answer;
    answer["Neg"] = Integer(-3);
    answer["Hex"] = Integer(255, kIntHex);
    answer["Flag7"] = Integer(16, 7);
    answer["Count"] = UInt64(5000000000ull, kUInt64Integer);
    answer["Legacy Message"] = String("free text");
    Object info;
    info["Object Information"] = String("json only");
    answer["Command Status"] = info;
    EXPECT_EQ(render(answer), "Neg = 255\nHex = 0xFF\nFlag7 = 0x10\nCount = 5000000000\nfree text\n\n");
    EXPECT_EQ(render(Object()), "");
}

}  // namespace

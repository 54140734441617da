// Column rules of the text-table writer over small tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/OutputSink.h"

using namespace json;

namespace {

struct Cell {
    const char* name;
    UnknownElement value;
};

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

const std::string kHead = "\nT :\n=\n\n";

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
        {"members beyond the first row's columns are not shown",
         tableOf({{{"A", Integer(1)}}, {{"A", Integer(2)}, {"Extra", String("hidden")}}}), "--\nA \n--\n1 \n2 \n--\n"},
        {"a blank header for a name ending in &", tableOf({{{"DG&", String("0")}, {"X", Integer(5)}}}),
         "------\n    X \n------\n0   5 \n------\n"},
        {"legacy messages are not columns", tableOf({{{"A", Integer(1)}, {"Legacy Message", String("no")}}}),
         "--\nA \n--\n1 \n--\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(render(c.answer), kHead + c.body + "\n") << c.what;
}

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

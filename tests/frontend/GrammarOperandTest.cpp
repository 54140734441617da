// Controller operands: lists, ranges, bounds and the all-controllers value.
#include <gtest/gtest.h>

#include "GrammarTestUtil.h"

namespace {

const char* const kMsgA = "Invalid object range or count ";
const char* const kMsgB = "Invalid object range or count";

std::string controllers(int first, int last) {
    std::string out;
    for (int n = first; n <= last; ++n) out += " TOKEN_OBJ_CONTROLLER=" + std::to_string(n);
    return out;
}

}  // namespace

TEST(GrammarOperands, Controllers) {
    const std::string head = "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=2 page=0 |";
    struct Case {
        const char* line;
        bool accepted;
        std::string dump;
        const char* message;
    } cases[] = {
        {"/c0-3 show ", true, head + controllers(0, 3), nullptr},
        {"/c3-0 show ", true, head + controllers(0, 3), nullptr},
        {"/c0,2 show ", true, head + " TOKEN_OBJ_CONTROLLER=0 TOKEN_OBJ_CONTROLLER=2", nullptr},
        {"/c007 show ", true, head + " TOKEN_OBJ_CONTROLLER=007", nullptr},
        {"/c1,0-1 show ", true, head + " TOKEN_OBJ_CONTROLLER=1" + controllers(0, 1), nullptr},
        {"/call show ", true, head + " TOKEN_OBJ_CONTROLLER=705", nullptr},
        {"/c255 show ", true, head + " TOKEN_OBJ_CONTROLLER=255", nullptr},
        // A number over 255 fails once the list is complete, before the command word.
        {"/c256 show ", false, "verb=none cpid=0 kind=1 format=2 page=0 | TOKEN_OBJ_CONTROLLER=256", kMsgA},
        {"/c1,256 show ", false, "verb=none cpid=0 kind=1 format=2 page=0 | TOKEN_OBJ_CONTROLLER=1 TOKEN_OBJ_CONTROLLER=256", kMsgA},
        // Range elements are bounded as they are appended; the loop stops at the first bad one.
        {"/c254-2147483646 show ", false, "verb=none cpid=0 kind=1 format=2 page=0 |" + controllers(254, 256), kMsgB},
        {"/c0-255 show ", false, "verb=none cpid=0 kind=1 format=2 page=0 |" + controllers(0, 255), kMsgB},
    };
    for (const Case& c : cases) {
        ParseResult r = parseTyped(c.line);
        EXPECT_EQ(r.accepted, c.accepted) << c.line;
        EXPECT_EQ(r.dump, c.dump) << c.line;
        EXPECT_EQ(r.output, c.message ? errorOutput(c.message) : std::string()) << c.line;
    }
}

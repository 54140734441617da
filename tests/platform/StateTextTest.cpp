// The state file's text before and while it is parsed: which members a text may hold, told in one
// pass without parsing, and the strict parse's faults, told in the one line a refused file gives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/simcore/StateFile.h"

namespace {

using simcore::json;
using simcore::MemberName;

TEST(StateText, AMemberIsHeldWhereItsNameAppearsAsAString) {
    const std::vector<MemberName> names = {{"faults", true}, {"ops", false}};
    const struct {
        const char* text;
        bool held;
    } cases[] = {
        {R"({"controllers": []})", false},
        {R"({"faults": []})", false},
        {"{\"faults\" :\n  [ \t]}", false},
        {R"({"faults": [{"status": 4}]})", true},
        {R"({"faults": {}})", true},
        {R"({"a": [], "faults": [], "b": {"faults": [1]}})", true},
        {R"({"ops": {}})", true},
        {R"({"model": "ops"})", true},  // a value counts too
        {R"({"model": "tops", "opsCount": 1, "x": "op", "y": "ops "})", false},
        {R"({"o\u0070s": 1})", true},  // escaped: it may be the name
        {R"({"name": "a\"b"})", true},
        {R"({"faults)", true},  // an open string
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.held, simcore::mayHoldAny(c.text, names));
    }
}

TEST(StateText, TheStrictParseNamesWhatItRefuses) {
    char folder[] = "/tmp/ravcli-statetext-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/state.json";
    const struct {
        const char* text;
        const char* fault;  // null: accepted
    } cases[] = {
        {R"({"a": [{"b": 1, "c": {"d": 2}}], "e": "f"})", nullptr},
        {R"({"a": 1, "b": {"a": 1}, "c": [{"a": 1}, {"a": 2}]})", nullptr},
        {R"({"a": [{"b": 1, "b": 2}]})", "the key \"b\" appears twice in one object"},
        {R"({"a": 1.5})", "the number 1.5 is not a whole number of at most 64 bits"},
        {R"({"a": 18446744073709551616})",
         "the number 1.8446744073709552e+19 is not a whole number of at most 64 bits"},
        {R"({"a": 1, "a": 2, "b": 0.5})", "the key \"a\" appears twice in one object"},
        {R"({"a": 1, "a": 2} x)", "not valid JSON"},  // a broken text, whatever came before
        {"{\"a\": \"\xff\"}", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(path) << c.text;
        simcore::StateFile file(simcore::StateFileRules{"test host", "RAV_TEST_LOCK_WAIT",
                                                        [] { return json::object(); }, [] { return json::object(); },
                                                        [](const json&) { return std::string(); }});
        testing::internal::CaptureStderr();
        ASSERT_TRUE(file.open(path));
        const json state = file.state();
        const std::string err = testing::internal::GetCapturedStderr();
        file.close();
        if (c.fault == nullptr) {
            EXPECT_FALSE(file.isBroken());
            EXPECT_EQ("", err);
            EXPECT_EQ(json::parse(c.text), state);
        } else {
            EXPECT_EQ("test host: " + path + ": " + c.fault + "\n", err);
        }
    }
    unlink(path.c_str());
    unlink((path + ".lock").c_str());
    rmdir(folder);
}

}  // namespace

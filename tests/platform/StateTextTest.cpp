// The state file's text before and while it is parsed: which members a text may hold, told in one
// pass without parsing, and the strict parse's faults, told in the one line a refused file gives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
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
        {R"({"a": [{"b": 1, "b": 2}]})", "a[0]: the key \"b\" appears twice in one object"},
        {R"({"a": 1.5})", "a: the number 1.5 is not a whole number of at most 64 bits"},
        {R"({"a": 18446744073709551616})",
         "a: the number 1.8446744073709552e+19 is not a whole number of at most 64 bits"},
        {R"({"a": 1, "a": 2, "b": 0.5})", "the key \"a\" appears twice in one object"},
        // The path of the member at fault, through lists and names that are no identifiers.
        {R"({"a": [{"b": 1}, {"c": {"d e": [0, 2.5]}}]})",
         "a[1].c[\"d e\"][1]: the number 2.5 is not a whole number of at most 64 bits"},
        {R"([0, {"1": {}, "1": 2}])", "[1]: the key \"1\" appears twice in one object"},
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

// Whether two documents hold the same values of the same kinds: a number read as signed where the
// other is unsigned would write back alike and compare equal, yet read differently.
bool sameKinds(const json& a, const json& b) {
    if (a.type() != b.type() || a != b) return false;
    if (a.is_object())
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!sameKinds(*it, b.at(it.key()))) return false;
    if (a.is_array())
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameKinds(a[i], b[i])) return false;
    return true;
}

std::string nested(size_t levels) { return std::string(levels - 1, '[') + "{}" + std::string(levels - 1, ']'); }

class StateTexts : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, mkdtemp(folder));
        path = std::string(folder) + "/state.json";
    }
    void TearDown() override {
        unlink(path.c_str());
        unlink((path + ".lock").c_str());
        rmdir(folder);
    }
    // A host that refuses a state holding "refused".
    static simcore::StateFileRules rules() {
        return simcore::StateFileRules{
            "test host", "RAV_TEST_LOCK_WAIT", [] { return json::object(); }, [] { return json::object(); },
            [](const json& state) {
                return state.is_object() && state.contains("refused") ? std::string("\"refused\" is here")
                                                                      : std::string();
            }};
    }
    // The state read from the text, and the line a refusal printed.
    json read(const std::string& text, std::string* err) {
        std::ofstream(path, std::ios::binary) << text;
        simcore::StateFile file(rules());
        testing::internal::CaptureStderr();
        EXPECT_TRUE(file.open(path));
        json state = file.state();
        *err = testing::internal::GetCapturedStderr();
        return state;
    }

    char folder[32] = "/tmp/ravcli-statetext-XXXXXX";
    std::string path;
};

TEST_F(StateTexts, EveryTextReadsAsAnIndependentParserReadsIt) {
    const std::string texts[] = {
        R"({"a": "x\"y\\z\/\b\f\n\r\t", "b": ""})",
        R"({"a": "\u00e9\ud83d\ude00", "b": "\u0000"})",
        "{\"a\": \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\", \"\xc3\xa9\": 1}",
        R"({"a": -0, "b": -9223372036854775808, "c": 18446744073709551615, "d": 0, "e": -1, "f": 10})",
        R"({"z": 1, "a": {"y": [], "b": {}}, "m": [[], [{}], null, true, false, "s", 2]})",
        " \t\r\n{ \"a\" : [ 1 , 2 ] ,\"b\":{\"c\":[]}} \n",
        "{\"a\": " + nested(63) + "}",
        "\xef\xbb\xbf{\"a\": 1}",
        "[1, {\"a\": [2]}]",
        "7",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string err;
        const json state = read(text, &err);
        EXPECT_EQ("", err);
        EXPECT_TRUE(sameKinds(json::parse(text), state)) << state.dump();
    }
}

TEST_F(StateTexts, ATextTheStrictParserRefusesStaysRefused) {
    const struct {
        std::string text;
        const char* fault;
    } cases[] = {
        {R"({"a": 01})", "not valid JSON"},
        {R"({"a": [1,]})", "not valid JSON"},
        {R"({"a": tru})", "not valid JSON"},
        {R"({"a": 1}{)", "not valid JSON"},
        {R"({"a" 1})", "not valid JSON"},
        {R"({"a": "\x"})", "not valid JSON"},
        {"{\"a\": \"x\ty\"}", "not valid JSON"},
        {"{\"a\": \"\xc0\xaf\"}", "not valid JSON"},
        {"{\"a\": \"\xed\xa0\x80\"}", "not valid JSON"},
        {"{\"a\": \"\xf4\x90\x80\x80\"}", "not valid JSON"},
        {R"({"a": -})", "not valid JSON"},
        {"", "not valid JSON"},
        {R"({"b": 1, "a": 2, "b": 3})", "the key \"b\" appears twice in one object"},
        {R"({"a": 1e3})", "a: the number 1000.0 is not a whole number of at most 64 bits"},
        {R"({"a": -9223372036854775809})",
         "a: the number -9.223372036854776e+18 is not a whole number of at most 64 bits"},
        {R"({"a": [[], [1, {"b": 0.5}]]})", "a[1][1].b: the number 0.5 is not a whole number of at most 64 bits"},
        {"{\"a\": " + nested(64) + "}", "nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string err;
        const json state = read(c.text, &err);
        EXPECT_EQ("test host: " + path + ": " + c.fault + "\n", err);
        EXPECT_EQ(json::object(), state);
    }
}

// A save that cannot be read back as it was written, or cannot be written, fails: the file keeps
// its bytes, the state as the file holds it is still there, and the reason is said once however
// often the save is tried.
TEST_F(StateTexts, ASaveThatCannotBeKeptFailsAndSaysWhyOnce) {
    const std::string text = R"({"n": 1})";
    const struct {
        const char* what;
        std::function<void(json&)> change;
        bool tmpTaken;
        int tries;  // the large text costs a second or so per try
        std::string line;
    } cases[] = {
        {"refused by the read", [](json& s) { s["refused"] = true; }, false, 2,
         "not written, the next run would refuse it: \"refused\" is here"},
        {"above the bound", [](json& s) { s["big"] = std::string(simcore::kMaxStateBytes, 'x'); }, false, 1,
         "not written, the next run would refuse it: larger than 16777216 bytes"},
        {"no temporary file", [](json& s) { s["n"] = 2; }, true, 2, "not written: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path) << text;
        if (c.tmpTaken) {
            ASSERT_EQ(0, mkdir((path + ".tmp").c_str(), 0755));
        }
        simcore::StateFile file(rules());
        ASSERT_TRUE(file.open(path));
        c.change(file.state());
        file.markChanged();
        testing::internal::CaptureStderr();
        for (int i = 0; i < c.tries; ++i) EXPECT_FALSE(file.save());
        EXPECT_EQ("test host: " + path + ": " + c.line + "\n", testing::internal::GetCapturedStderr());
        std::ifstream in(path);
        EXPECT_EQ(text, std::string(std::istreambuf_iterator<char>(in), {}));
        json saved;
        ASSERT_TRUE(file.savedState(&saved));
        EXPECT_EQ(json::parse(text), saved);
        // Released with the state as the file holds it.
        file.state() = saved;
        rmdir((path + ".tmp").c_str());
    }
}

// A save judges the state as its text reads back, not as the document holds it: what the text
// cannot carry is refused as the next run would refuse it, and a written state is in memory what
// the next run reads.
TEST_F(StateTexts, ASaveJudgesTheStateAsItsTextReadsBack) {
    const std::string text = R"({"n": 1})";
    json deep = json::object();
    for (int i = 0; i < 64; ++i) deep = json::array({deep});
    const struct {
        const char* what;
        std::function<void(json&)> change;
        const char* fault;  // null: written
    } cases[] = {
        {"a fraction", [](json& s) { s["f"] = 1.5; }, "f: the number 1.5 is not a whole number of at most 64 bits"},
        {"too deep", [&](json& s) { s["d"] = deep; }, "nested deeper than 64 levels"},
        // Both names are written as the replacement character.
        {"two names alike once written",
         [](json& s) {
             s["\xff"] = 1;
             s["\xfe"] = 2;
         },
         "the key \"\xef\xbf\xbd\" appears twice in one object"},
        {"signed numbers",
         [](json& s) {
             s["n"] = 2;
             s["m"] = json::array({-3, 0, int64_t(1) << 40});
             s["o"] = {{"p", 7}};
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path) << text;
        simcore::StateFile file(rules());
        ASSERT_TRUE(file.open(path));
        c.change(file.state());
        file.markChanged();
        testing::internal::CaptureStderr();
        const bool saved = file.save();
        const std::string err = testing::internal::GetCapturedStderr();
        std::ifstream in(path);
        const std::string written{std::istreambuf_iterator<char>(in), {}};
        if (c.fault != nullptr) {
            EXPECT_FALSE(saved);
            EXPECT_EQ("test host: " + path + ": not written, the next run would refuse it: " + c.fault + "\n", err);
            EXPECT_EQ(text, written);
        } else {
            EXPECT_TRUE(saved);
            EXPECT_EQ("", err);
            EXPECT_TRUE(sameKinds(json::parse(written), file.state())) << file.state().dump();
        }
        file.state() = json::parse(text);
        file.close();
    }
}

// A written state is the text the JSON library writes for the document, byte for byte, whatever
// its texts, names, numbers and nesting hold.
TEST_F(StateTexts, AWrittenStateIsTheLibrarysTextOfTheDocument) {
    std::string controls;
    for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
    json deep = json::object({{"end", 1}});
    for (int i = 0; i < 62; ++i) deep = i % 2 == 0 ? json::array({deep, i}) : json::object({{"k", deep}});
    const json docs[] = {
        json::object(),
        {{"controls", controls},
         {"quoted", "a\"b\\c/d"},
         {"del", "\x7f"},
         {"wide", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}},
        {{"a\"b", 1}, {"\n", 2}, {"\xc3\xa9", 3}, {"", 4}},
        {{"n", json::array({0, -1, 1, INT64_MIN, INT64_MAX, UINT64_MAX, -9, 10})}},
        {{"e", json::array({json::array(), json::object(), json::array({json::array()}), nullptr, true, false})},
         {"o", {{"z", {{"y", json::object()}}}, {"a", json::array({json::object({{"b", ""}})})}}}},
        {{"deep", deep}},
        {{"long", std::string(100000, 'x') + "\"" + std::string(70000, '\x01')}},
    };
    for (const json& doc : docs) {
        const std::string expected = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        SCOPED_TRACE(expected.substr(0, 200));
        std::ofstream(path) << "{}";
        simcore::StateFile file(rules());
        ASSERT_TRUE(file.open(path));
        file.state() = doc;
        file.markChanged();
        EXPECT_TRUE(file.save());
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(expected, std::string(std::istreambuf_iterator<char>(in), {}));
        file.close();
    }
}

TEST_F(StateTexts, AReleasedDocumentIsKeptOnlyWhileItsFileStands) {
    std::ofstream(path) << R"({"n": 1})";
    simcore::StateFile file(rules());
    ASSERT_TRUE(file.open(path));
    file.state()["n"] = 2;
    file.markChanged();
    file.close();
    // Written back, then taken again without a change: the same document, and no write.
    struct stat before;
    ASSERT_EQ(0, stat(path.c_str(), &before));
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(2u, file.state()["n"]);
    file.close();
    struct stat after;
    ASSERT_EQ(0, stat(path.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    // Another writer's text of the same length, in place: read afresh.
    std::ofstream(path) << R"({"n": 3})";
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(3u, file.state()["n"]);
    file.close();
    // A text that is refused is never kept: the next open reads the file again.
    std::ofstream(path) << R"({"n": 4)";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(file.open(path));
    EXPECT_TRUE(file.isBroken());
    file.close();
    testing::internal::GetCapturedStderr();
    std::ofstream(path) << R"({"n": 5})";
    ASSERT_TRUE(file.open(path));
    EXPECT_FALSE(file.isBroken());
    EXPECT_EQ(5u, file.state()["n"]);
}

}  // namespace

// The lock-key strength rule: length bounds and the four character classes, classed by code alone.
#include <gtest/gtest.h>

#include <string>

#include "commands/maint/ScrtyCp.h"

namespace {

// Runs a table of keys through ScrtyCp::validatePasswordStrength and compares the verdicts. Each
// refused key breaks the length bounds or lacks a class, and keys at both ends of a range pin the
// limits.
TEST(KeyStrength, LengthAndClassesDecide) {
    const struct {
        const char* name;
        // A std::string lets the long keys be built by count: 4 + 28 = 32 characters are accepted
        // and 4 + 29 = 33 are refused.
        std::string text;
        bool accepted;
    } cases[] = {
        {"7 characters", "Aa1!aaa", false},
        {"8 characters, one of each class", "Aa1!aaaa", true},
        {"32 characters", "Aa1!" + std::string(28, 'x'), true},
        {"33 characters", "Aa1!" + std::string(29, 'x'), false},
        {"no digit", "Aa!!aaaa", false},
        {"no lower-case letter", "AA1!AAAA", false},
        {"no upper-case letter", "aa1!aaaa", false},
        {"no special character", "Aa1aaaaa", false},
        {"a blank is not special", "Aa1 aaaa", false},
        {"code 126 is special", "Aa1~aaaa", true},
        {"code 127 is not special",
         "Aa1\x7f"
         "aaaa",
         false},
        {"code 64 is special", "Aa1@aaaa", true},
        {"code 96 is special", "Aa1`aaaa", true},
        {"code 47 and 58 are special", "Aa1/:aaa", true},
        {"bytes above 127 count in length only", "Aa1\xe9\xe9\xe9\xe9\xe9", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        // Names the row in the failure message, as the texts alone look much alike.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.accepted, ScrtyCp::validatePasswordStrength(c.text, "Security Key"));
    }
}

}  // namespace

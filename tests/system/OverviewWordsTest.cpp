// The words of the controller overview row against their tables.
#include <gtest/gtest.h>

#include <string>

#include "commands/system/OverviewWords.h"

namespace {

// Feeds state numbers, bit masks and flags to the word lookups and compares the short texts they
// return. The battery and health tests pass each result through text(), which turns a null word
// into "(none)", so a state without a word can stand in the same case table and no std::string is
// built from null. The dimmer test compares the C strings directly.
std::string text(const char* word) { return word != nullptr ? word : "(none)"; }

TEST(OverviewWords, BatteryStatesWithoutTheOemWording) {
    const struct {
        uint8_t state;
        const char* word;
    } cases[] = {{0, "Msng"}, {1, "Opt"}, {2, "Fld"},    {3, "Dgd"},    {4, "NdAtn"},  {5, "Dgd"},
                 {6, "Dgd"},  {7, "Dgd"}, {8, "(none)"}, {9, "(none)"}, {255, "Unkwn"}};
    for (const auto& k : cases) EXPECT_EQ(text(overview::batteryWord(k.state)), k.word) << int(k.state);
}

// Bit 0 beats 3, 3 beats 9 and 10 beats 19: with bits 3 and 9 both set the word is "Chrg", not
// "Fld". A bit without a word, such as 5, leaves "Opt".
TEST(OverviewWords, BatteryBitsUnderTheOemWordingFirstMatchWins) {
    const struct {
        // When false, the word is "Msng" even for bits 0, which otherwise means "Opt".
        bool read;
        uint32_t bits;
        const char* word;
    } cases[] = {{false, 0, "Msng"},
                 {true, 0, "Opt"},
                 {true, 1u << 0 | 1u << 3, "Msng"},
                 {true, 1u << 3 | 1u << 9, "Chrg"},
                 {true, 1u << 9, "Fld"},
                 {true, 1u << 10 | 1u << 19, "Fld"},
                 {true, 1u << 19, "MsngCbl"},
                 {true, 1u << 5, "Opt"}};
    for (const auto& k : cases) EXPECT_EQ(text(overview::oemBatteryWord(k.read, k.bits)), k.word) << k.bits;
}

TEST(OverviewWords, DimmerSwitchNamesTheSettingsThatAreOn) {
    // (unconfigured drives spin down, hot spares may spin down, VDs save power)
    EXPECT_STREQ(overview::dimmerSwitchWord(true, true, true), "All");
    EXPECT_STREQ(overview::dimmerSwitchWord(true, true, false), "1&2");
    // The digits are argument positions, so first and third on give "1&3".
    EXPECT_STREQ(overview::dimmerSwitchWord(true, false, true), "1&3");
    EXPECT_STREQ(overview::dimmerSwitchWord(true, false, false), "1");
    EXPECT_STREQ(overview::dimmerSwitchWord(false, true, true), "2&3");
    EXPECT_STREQ(overview::dimmerSwitchWord(false, true, false), "2");
    EXPECT_STREQ(overview::dimmerSwitchWord(false, false, true), "3");
    EXPECT_STREQ(overview::dimmerSwitchWord(false, false, false), "-");
}

TEST(OverviewWords, HealthOfTheControllerStatus) {
    const struct {
        // Values without a word of their own, here 7 and -1, fall back to "Opt", unlike battery
        // states 8 and 9, which have no word.
        int32_t status;
        const char* word;
    } cases[] = {{0, "Opt"}, {1, "NdAtn"}, {2, "Safe"}, {3, "CertProv"}, {7, "Opt"}, {15, "Fld"}, {-1, "Opt"}};
    for (const auto& k : cases) EXPECT_EQ(text(overview::healthWord(k.status)), k.word) << k.status;
}

}  // namespace

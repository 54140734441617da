// The personality switch table against the parameter record's bits, and the profile walk within
// the reply's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command/TokenIds.h"
#include "commands/maint/CtProfileCp.h"
#include "commands/maint/SetPersonalityCp.h"

namespace {

// Checks how option values become bits of the personality record, and how profile entries are read
// from a reply whose sizes cannot be taken at their word. Switches are applied to a record of
// zeros and to one of 0xFF, which together show the bits a value sets and the bits it clears. The
// profile test builds its replies with profileReply and counts the rows that addProfileRows makes
// of them.
TEST(PersonalitySwitches, EachOptionSetsItsOwnBits) {
    const struct {
        uint16_t token;
        const char* value;
        const char* label;
        size_t byte;
        uint8_t fromZero;  // the byte after applying to a zero record
        uint8_t fromOnes;  // the byte after applying to a record of 0xFF
    } cases[] = {
        {TOKEN_LOW_LATENCY, "low", "Low Latency", 8, 0x01, 0xFD},
        {TOKEN_LOW_LATENCY, "off", "Low Latency", 8, 0x00, 0xFC},
        {TOKEN_BADBBU_LATENCY, "LOW", "BadBBU Latency", 8, 0x04, 0xFF},
        {TOKEN_ERROR_RECOVERY, "on", "Error Recovery", 8, 0x00, 0xF7},
        {TOKEN_ERROR_RECOVERY, "off", "Error Recovery", 8, 0x08, 0xFF},
        {TOKEN_SESMGMT, "on", "SES Management", 12, 0x00, 0xFB},
        {TOKEN_SESMGMT, "off", "SES Management", 12, 0x04, 0xFF},
        {TOKEN_SECURE_SED, "on", "Secure SED", 12, 0x02, 0xFF},
        {TOKEN_FAIL_PDON_ERROR, "on", "Fail PD On Error", 8, 0x00, 0xEF},
        {TOKEN_VXIE_MODE, "5", "SMART Mode", 8, 0x20, 0xBF},
        {TOKEN_VXIE_MODE, "2", "SMART Mode", 8, 0x40, 0xDF},
        {TOKEN_PINNED_CACHE, "on", "Pinned Cache", 8, 0x00, 0x7F},
        {TOKEN_MULTI_INIT, "on", "Multi Init", 9, 0x04, 0xFF},
        {TOKEN_MULTIPATH, "off", "Multipath", 9, 0x00, 0xFE},
        {TOKEN_XCOPY, "on", "Extended Copy", 9, 0x02, 0xFF},
        {TOKEN_AUTOPINNEDCACHEDISCARD, "7", "Discard PinnedCache ", 9, 0x30, 0xFF},
        {TOKEN_AUTOPINNEDCACHEDISCARD, "1", "Discard PinnedCache ", 9, 0x10, 0xDF},
        {TOKEN_FAILPDONREADME, "on", "Fail Pd On Read Error", 9, 0x08, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + "=" + c.value);
        // One start value would hide half the effect. SMART Mode "2" gives 0x40 from zeros and
        // 0xDF from ones, so it sets bit 0x40 and clears 0x20.
        uint8_t zero[16] = {}, ones[16];
        std::memset(ones, 0xFF, sizeof(ones));
        const char* label = SetPersonalityCp::applySwitch(c.token, c.value, 0, zero);
        ASSERT_NE(nullptr, label);
        EXPECT_STREQ(c.label, label);
        SetPersonalityCp::applySwitch(c.token, c.value, 0, ones);
        // All 16 bytes are compared, so a bit written to a neighbouring byte fails too.
        for (size_t i = 0; i < sizeof(zero); ++i) {
            EXPECT_EQ(i == c.byte ? c.fromZero : 0x00, zero[i]) << "byte " << i;
            EXPECT_EQ(i == c.byte ? c.fromOnes : 0xFF, ones[i]) << "byte " << i;
        }
    }
    uint8_t record[16] = {};
    // The third argument selects the label: with 0 the same token answered "Secure SED" in the
    // table, with 2 it has another name.
    EXPECT_STREQ("Auto Secure JBOD SED", SetPersonalityCp::applySwitch(TOKEN_SECURE_SED, "on", 2, record));
    // A token that is no switch gives null; behaviour values go through behaviourMode instead.
    EXPECT_EQ(nullptr, SetPersonalityCp::applySwitch(TOKEN_BEHAVIOR, "JBOD", 0, record));
}

// Names match whatever their case, and the text shown may differ from the one typed: "SinglePdr"
// gives mode 2 and "SINGLEPDR0". A number is shown as typed but only its low byte becomes the
// mode: 261 is 0x105, so 5.
TEST(PersonalitySwitches, BehaviourValues) {
    const struct {
        const char* value;
        uint8_t mode;
        const char* shown;
    } cases[] = {
        {"jbod", 6, "JBOD"}, {"SinglePdr", 2, "SINGLEPDR0"}, {"EPD", 5, "EPD"}, {"none", 0, "NONE"}, {"261", 5, "261"}};
    for (const auto& c : cases) {
        std::string shown;
        EXPECT_EQ(c.mode, SetPersonalityCp::behaviourMode(c.value, &shown)) << c.value;
        EXPECT_EQ(c.shown, shown) << c.value;
    }
}

// A reply of `room` entries of 64 bytes that claims `entrySize` per entry.
std::vector<uint8_t> profileReply(size_t room, uint16_t entrySize, uint16_t count) {
    // A header of 16 bytes comes first, with the entry size at byte 4 and the count at byte 6,
    // each two bytes wide.
    std::vector<uint8_t> info(16 + 64 * room, 0);
    std::memcpy(&info[4], &entrySize, 2);
    std::memcpy(&info[6], &count, 2);
    // An entry is filled in only when its first 17 bytes fit. An entry size of 0 would never
    // advance, so the step falls back to 64.
    for (size_t at = 16, id = 1; at + 17 <= info.size(); at += entrySize ? entrySize : 64, ++id) {
        info[at] = static_cast<uint8_t>(id);
        info[at + 2] = 1;
    }
    return info;
}

// The rows must follow from the bytes present, not from the count claimed. Four rooms make 272
// bytes: with a size of 200, entries start at 16 and 216, and the next at 416 is outside, so 2
// rows remain of 4. With a size of 17 in 80 bytes, entries at 16, 33 and 50 fit.
TEST(ProfileWalk, EntriesStayWithinTheReply) {
    const struct {
        const char* name;
        size_t room;
        uint16_t entrySize, count;
        size_t rows;
    } cases[] = {
        {"entries of 64", 3, 64, 3, 3},
        {"entries of 200 in room for 64 each", 4, 200, 4, 2},
        {"a count above the reply", 2, 64, 9, 2},
        {"entries of 17 bytes", 1, 17, 3, 3},
        {"no entries", 0, 64, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CtProfileCp cp;
        std::vector<uint8_t> info = profileReply(c.room, c.entrySize, c.count);
        // A reply that claims too much is cut short, not refused: the call still returns 0.
        ASSERT_EQ(0, cp.addProfileRows(info, 1, 0xFFFF, c.count, 0));
        EXPECT_EQ(c.rows, cp.rows().size());
    }
}

}  // namespace

// The chip model table of IT-family adapters and the adapter type text built from it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "commands/common/ItChipModels.h"

namespace {

// Walks the chip table and looks each device id up again, so the lookup must return the texts of
// that same row, and a repeated id fails the insert. The second test builds a small raw record and
// checks the adapter text, which puts the revision in brackets after the looked-up name.
TEST(ItChipModels, EveryRowAnswersItsTextsByWidthAndEachIdOnce) {
    std::set<uint16_t> ids;
    for (size_t i = 0; i < itchip::kChipModelCount; ++i) {
        const itchip::ChipModel& m = itchip::kChipModels[i];
        EXPECT_TRUE(ids.insert(m.deviceId).second) << m.deviceId;
        EXPECT_STREQ(m.sixteenPhys, itchip::modelName(m.deviceId, 16)) << m.deviceId;
        for (uint8_t phys : {0, 4, 8, 24}) EXPECT_STREQ(m.otherPhys, itchip::modelName(m.deviceId, phys)) << m.deviceId;
    }
    EXPECT_STREQ("UNKNOWN", itchip::modelName(0x1234, 16));
}

TEST(ItChipModels, TheRevisionIsAtMostTwoCharactersOfTheRecord) {
    const struct {
        uint16_t deviceId;
        const char* revision;
        const char* text;
    } cases[] = {{0x00E6, "B0", " QXS3908(B0)"}, {0x00E4, "B0", "  QXS3816(B0)"}, {0x1234, "C0", " UNKNOWN(C0)"},
                 {0x1234, "", " UNKNOWN()"},     {0x00E6, "B", " QXS3908(B)"},    {0x00E6, "B0X", " QXS3908(B0)"}};
    for (const auto& c : cases) {
        uint8_t info[16];
        std::memset(info, 0, sizeof(info));
        // The id is stored low byte first: 0x00E6 becomes E6 at offset 2 and 00 at offset 3.
        info[2] = static_cast<uint8_t>(c.deviceId);
        info[3] = static_cast<uint8_t>(c.deviceId >> 8);
        // No terminator is copied; the zeroed record ends a short revision, so "B" gives (B).
        std::memcpy(info + 10, c.revision, std::strlen(c.revision));
        EXPECT_EQ(c.text, itchip::adapterType(info, 8)) << c.revision;
    }
}

}  // namespace

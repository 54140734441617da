// The per-level RAID arithmetic: each computation's levels, and the sizes a span of n drives gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/RaidLevelTable.h"
#include "tests/model/RaidLevelCases.h"

namespace {

using namespace raidcases;

// The value a call delivers, or -1 when it refuses.
template <typename Call>
int64_t answer(Call call) {
    uint64_t value = 0;
    return call(&value) ? static_cast<int64_t>(value) : -1;
}

TEST(RaidLevelTable, EachColumnTakesItsLevelsWithTheirSizes) {
    for (const ColumnCase& c : kColumns) {
        for (size_t l = 0; l < sizeof(kLevels); ++l) {
            uint8_t level = kLevels[l];
            const ShapeCase& want = shapeCase(c.shapes[l]);
            RaidRule rule = RaidLevelTable::rule(level, c.column);
            EXPECT_EQ(c.shapes[l] != '-', rule.takes()) << c.name << ", level " << int(level);
            for (uint32_t n = 0; n <= 4; ++n) {
                SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level) + ", " + std::to_string(n) +
                             " drives");
                EXPECT_EQ(want.dataDrives[n], rule.dataDrives(n));
                EXPECT_EQ(want.capacity[n], answer([&](uint64_t* out) { return rule.capacity(kDriveBlocks, n, out); }));
                EXPECT_EQ(want.perDrive[n], answer([&](uint64_t* out) { return rule.perDrive(kDataBlocks, n, out); }));
                EXPECT_EQ(want.redundancy[n],
                          answer([&](uint64_t* out) { return rule.redundancy(kDriveBlocks, n, out); }));
                EXPECT_EQ(want.redundancyOfSize[n],
                          answer([&](uint64_t* out) { return rule.redundancyOfSize(kDataBlocks, n, out); }));
            }
        }
    }
}

TEST(RaidLevelTable, SizesThatFitWholeStrips) {
    struct Case {
        uint8_t level;
        uint64_t size;
        uint32_t drives;
        int64_t fit;
    };
    const uint64_t strip128 = ~0ULL << 7;
    const Case cases[] = {
        {5, 1000, 3, 768},  // 500 per drive, 384 in whole strips, 2 data drives
        {0, 300, 3, 0},     // 100 per drive is not a strip
        {1, 1000, 2, 896},  // a mirror keeps one copy: 1000 per drive, 896 in strips
        {1, 576, 3, 576},   // an odd mirror: 384 per drive, half of three drives
        {6, 1000, 2, -1},   // no data drive
    };
    for (const Case& c : cases) {
        RaidRule rule = RaidLevelTable::rule(c.level, RaidLevelTable::kRequest);
        EXPECT_EQ(c.fit, answer([&](uint64_t* out) { return rule.fit(c.size, c.drives, strip128, out); }))
            << "level " << int(c.level) << ", " << c.drives << " drives";
    }
}

TEST(RaidLevelTable, MinimumSizeCountsTheParityOfEverySpan) {
    struct Case {
        uint8_t level;
        uint32_t drives, spans;
        int64_t data;
    };
    const Case cases[] = {{33, 8, 2, 6}, {34, 8, 2, 4}, {32, 7, 2, 3}, {6, 3, 2, -1}, {2, 8, 2, 8}, {17, 4, 1, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(c.data, RaidLevelTable::rule(c.level, RaidLevelTable::kMinimumSize).dataDrives(c.drives, c.spans))
            << "level " << int(c.level);
}

TEST(RaidLevelTable, LevelsOfSpansAndOfRecords) {
    struct DepthCase {
        uint8_t primary, depth;
        bool enhancedMirror;
        int32_t level;
    };
    const DepthCase depths[] = {{0, 1, false, 0},   {0, 2, false, 36}, {1, 1, false, 1}, {1, 2, false, 32},
                                {1, 2, true, 1},    {5, 2, true, 33},  {6, 1, false, 6}, {6, 3, false, 34},
                                {17, 1, false, -1}, {32, 1, false, -1}};
    for (const DepthCase& c : depths)
        EXPECT_EQ(c.level, RaidLevelTable::levelForDepth(c.primary, c.depth, c.enhancedMirror))
            << "primary " << int(c.primary) << " at depth " << int(c.depth);

    const std::vector<std::vector<int>> records = {{1, 2, 1}, {1, 3, 17}, {1, 4, 17},
                                                   {5, 4, 5}, {0, 4, 0},  {17, 4, 17}};
    for (const auto& c : records)
        EXPECT_EQ(c[2], RaidLevelTable::recordedPrl(static_cast<uint8_t>(c[0]), static_cast<uint32_t>(c[1])))
            << "level " << c[0] << " over " << c[1] << " drives";

    for (uint8_t level : kLevels)
        EXPECT_EQ(level == 1 || level == 32, RaidLevelTable::evenDrivesPerSpan(level)) << int(level);
}

TEST(RaidLevelTable, NamedRulesOfRaid1E) {
    // A span of a RAID 1E record counts its array's drives; no other stored level does.
    for (uint8_t level : kLevels) EXPECT_EQ(level == 17, RaidLevelTable::countsArrayDrives(level)) << int(level);

    // A mirror split over all drives: 2 x requested / total, to the nearest 128-block strip.
    struct Case {
        uint64_t requested;
        uint32_t total;
        int64_t blocks;
    };
    const uint64_t strip128 = ~0ULL << 7;
    const Case cases[] = {
        {3080, 5, 1280},  // 1232: 80 past a strip rounds up
        {3040, 5, 1152},  // 1216: 64, exactly half a strip, rounds down
        {3000, 5, 1152},  // 1200: 48 past a strip rounds down
        {3200, 5, 1280},  // 1280: a whole number of strips
        {3000, 0, -1},    // no drives
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.blocks, answer([&](uint64_t* out) {
                      return RaidLevelTable::splitMirrorBlocks(c.requested, c.total, 7, strip128, out);
                  }))
            << c.requested << " over " << c.total;
}

}  // namespace

// The per-level RAID arithmetic: each computation's levels, and the sizes a span of n drives gives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/RaidLevelTable.h"

namespace {

const uint8_t kLevels[] = {0, 1, 2, 5, 6, 17, 32, 33, 34, 35, 36};

// One letter per level of kLevels: S stripe, M mirror, 5 single parity, 6 double parity, - refused.
struct ColumnCase {
    const char* name;
    RaidLevelTable::Column column;
    const char* shapes;
};

const ColumnCase kColumns[] = {
    // levels:                                  0 1 2 5 6 17 32 33 34 35 36
    {"configured VD and one-array record", RaidLevelTable::kConfigured, "SM-56------"},
    {"capacity on fresh drives", RaidLevelTable::kFreshCapacity, "SM-56SM56MS"},
    {"request sizes and free-space capacity", RaidLevelTable::kRequest, "SM-56-M56-S"},
    {"spanned record", RaidLevelTable::kSpanRecord, "SM-56MM56-S"},
    {"minimum size", RaidLevelTable::kMinimumSize, "SMS56SM56SS"},
};

// By shape, for spans of 0 to 4 drives (-1 refused): drives' worth of data, the capacity of 1000
// blocks on each drive, and the blocks on each drive for 1200 data blocks.
struct ShapeCase {
    std::vector<int64_t> dataDrives, capacity, perDrive;
};

const std::map<char, ShapeCase> kShapes = {
    {'S', {{0, 1, 2, 3, 4}, {0, 1000, 2000, 3000, 4000}, {-1, 1200, 600, 400, 300}}},
    {'M', {{0, 0, 1, 1, 2}, {0, 500, 1000, 1500, 2000}, {-1, 2400, 1200, 800, 600}}},
    {'5', {{-1, 0, 1, 2, 3}, {-1, 0, 1000, 2000, 3000}, {-1, -1, 1200, 600, 400}}},
    {'6', {{-1, -1, 0, 1, 2}, {-1, -1, 0, 1000, 2000}, {-1, -1, -1, 1200, 600}}},
    {'-', {{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}}},
};

// The value a call delivers, or -1 when it refuses.
template <typename Call>
int64_t answer(Call call) {
    uint64_t value = 0;
    return call(&value) ? static_cast<int64_t>(value) : -1;
}

TEST(RaidLevelTable, EachColumnTakesItsLevelsWithTheirDataDrives) {
    for (const ColumnCase& c : kColumns) {
        for (size_t l = 0; l < sizeof(kLevels); ++l) {
            uint8_t level = kLevels[l];
            const ShapeCase& want = kShapes.at(c.shapes[l]);
            RaidRule rule = RaidLevelTable::rule(level, c.column);
            for (uint32_t n = 0; n <= 4; ++n) {
                SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level) + ", " + std::to_string(n) +
                             " drives");
                EXPECT_EQ(want.dataDrives[n], rule.dataDrives(n));
                EXPECT_EQ(want.capacity[n], answer([&](uint64_t* out) { return rule.capacity(1000, n, out); }));
                EXPECT_EQ(want.perDrive[n], answer([&](uint64_t* out) { return rule.perDrive(1200, n, out); }));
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

}  // namespace

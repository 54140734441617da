// The per-level RAID sizes, worked out by hand, that the level table and every computation
// built on it are checked against: by column, the shape each level takes; by shape, what a span
// of 0 to 4 drives gives (-1 refused).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "model/RaidLevelTable.h"

namespace raidcases {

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
    {"record on fresh drives or free space", RaidLevelTable::kFreshRecord, "SM-56SM56-S"},
    {"stored primary level", RaidLevelTable::kStoredLevel, "SM-56M-----"},
};

// Of a span of n drives: drives' worth of data; the capacity of 1000 blocks on each drive; the
// blocks on each drive for 1200 data blocks; the redundancy of 1000 blocks on each drive; the
// redundancy 1200 data blocks take.
struct ShapeCase {
    std::vector<int64_t> dataDrives, capacity, perDrive, redundancy, redundancyOfSize;
};

const uint64_t kDriveBlocks = 1000, kDataBlocks = 1200;

inline const ShapeCase& shapeCase(char shape) {
    static const std::map<char, ShapeCase> shapes = {
        {'S',
         {{0, 1, 2, 3, 4}, {0, 1000, 2000, 3000, 4000}, {-1, 1200, 600, 400, 300}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {'M',
         {{0, 0, 1, 1, 2},
          {0, 500, 1000, 1500, 2000},
          {-1, 2400, 1200, 800, 600},
          {0, 500, 1000, 1500, 2000},
          {1200, 1200, 1200, 1200, 1200}}},
        {'5',
         {{-1, 0, 1, 2, 3},
          {-1, 0, 1000, 2000, 3000},
          {-1, -1, 1200, 600, 400},
          {-1, 1000, 1000, 1000, 1000},
          {-1, -1, 1200, 600, 400}}},
        {'6',
         {{-1, -1, 0, 1, 2},
          {-1, -1, 0, 1000, 2000},
          {-1, -1, -1, 1200, 600},
          {-1, -1, 2000, 2000, 2000},
          {-1, -1, -1, 2400, 1200}}},
        {'-',
         {{-1, -1, -1, -1, -1},
          {-1, -1, -1, -1, -1},
          {-1, -1, -1, -1, -1},
          {-1, -1, -1, -1, -1},
          {-1, -1, -1, -1, -1}}},
    };
    return shapes.at(shape);
}

// What a level takes in a column.
inline const ShapeCase& of(uint8_t level, RaidLevelTable::Column column) {
    for (const ColumnCase& c : kColumns) {
        if (c.column != column) continue;
        for (size_t l = 0; l < sizeof(kLevels); ++l)
            if (kLevels[l] == level) return shapeCase(c.shapes[l]);
    }
    return shapeCase('-');
}

}  // namespace raidcases

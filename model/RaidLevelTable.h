// The per-level RAID arithmetic: how many of a span's drives carry data, the sizes that follow
// from it, and the level codes of one span and of several.
#pragma once

#include <cstdint>

// The RAID-level codes of requests and configuration records: 0 to 17 one span, 32 and up the
// multi-span levels.
enum RaidLevel : uint8_t {
    kRaid0 = 0,
    kRaid1 = 1,
    kRaid5 = 5,
    kRaid6 = 6,
    kRaid1E = 17,
    kRaid10 = 32,
    kRaid50 = 33,
    kRaid60 = 34,
    kRaid00 = 36,
    kNoLevel = 255
};

// How one level spreads data over the n drives of a span, and the sizes that follow from it.
// Every operation refuses (-1 or false) a level the column does not take.
class RaidRule {
public:
    enum Shape : uint8_t { kNone, kStripe, kMirror, kSingleParity, kDoubleParity };

    explicit RaidRule(Shape shape) : shape(shape) {}
    // The column takes the level.
    bool takes() const { return shape != kNone; }
    bool isMirror() const { return shape == kMirror; }
    // Mirrors and parity levels.
    bool isRedundant() const { return shape != kNone && shape != kStripe; }

    // Drives' worth of data of n drives (a mirror's half rounded down); -1 when n is below the
    // parity drives.
    int32_t dataDrives(uint32_t n) const;
    // The same over `spans` spans of `drives` drives in all, the parity taken from every span;
    // below 0 when the parity takes more than there is.
    int64_t dataDrives(uint32_t drives, uint32_t spans) const;
    // Data blocks of `blocks` on each of n drives (a mirror's n x blocks / 2); false when n is
    // below the parity drives.
    bool capacity(uint64_t blocks, uint32_t n, uint64_t* out) const;
    // Blocks on each of n drives that hold `size` data blocks (a mirror's 2 x size / n);
    // false when no drive carries data.
    bool perDrive(uint64_t size, uint32_t n, uint64_t* out) const;
    // What n drives hold of `size` in whole strips: the capacity of perDrive(size) masked.
    bool fit(uint64_t size, uint32_t n, uint64_t mask, uint64_t* out) const;
    // Redundancy blocks of `blocks` on each of n drives: a mirror's n x blocks / 2, one or two
    // drives' worth for parity, 0 for a stripe; false when n is below the parity drives.
    bool redundancy(uint64_t blocks, uint32_t n, uint64_t* out) const;
    // Redundancy that `size` data blocks take on n drives: a mirror's copy of all of it, the
    // parity drives' share (size / data drives each) for parity, 0 for a stripe; false when a
    // parity level has no data drive.
    bool redundancyOfSize(uint64_t size, uint32_t n, uint64_t* out) const;

private:
    uint32_t parity() const;

    Shape shape;
};

// The levels by code. Each computation of the model and the configuration records takes its own
// set of levels, one column each; where two computations treat a level differently, each has
// its own column.
class RaidLevelTable {
public:
    enum Column : uint8_t {
        kConfigured,     // a configured VD's primary level: extents, usable sizes, drive-group
                         // capacity, redundancy, the one-array configuration record (0, 1, 5, 6)
        kFreshCapacity,  // the capacity of a request on fresh drives (also 17 like 0, 35 like 1)
        kRequest,        // a request's computed sizes, and the capacity of a free-space request
        kSpanRecord,     // blocks per drive of a spanned configuration record (17 a mirror)
        kMinimumSize,    // the minimum VD size; a level the table lacks counts every drive
        kFreshRecord,    // blocks per drive of a configuration-add record on fresh drives or free
                         // space (17 striped)
        kStoredLevel,    // an LD record's stored primary level (0, 1, 5, 6, 17 a mirror)
        kColumns
    };

    static RaidRule rule(uint8_t level, Column column);
    // The level a new VD on a group of this primary level takes: the level itself at span depth
    // 1 (a mirror at any depth with enhanced RAID 1E), else its multi-span level; -1 for a
    // level that is not a primary level.
    static int32_t levelForDepth(uint8_t primary, uint8_t depth, bool enhancedMirror);
    // Levels whose spans on fresh drives hold an even number of drives (1 and 32).
    static bool evenDrivesPerSpan(uint8_t level);
    // The primary level a configuration record stores: a mirror over more than two drives is
    // RAID 1E.
    static uint8_t recordedPrl(uint8_t level, uint32_t drives);
    // A span of a record stored as RAID 1E counts the drives of its array, not the drives per
    // span, when its size is summed.
    static bool countsArrayDrives(uint8_t storedPrl) { return storedPrl == kRaid1E; }
    // A mirror split over the `total` drives of several arrays: 2 x requested / total blocks on
    // each, to the nearest strip of 2^e blocks (half a strip rounds down); false for no drives.
    static bool splitMirrorBlocks(uint64_t requested, uint32_t total, uint8_t e, uint64_t mask, uint64_t* out);
};

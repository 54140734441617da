// The per-level RAID arithmetic: how many of a span's drives carry data, the sizes that follow
// from it, and the level codes of one span and of several.
#pragma once

#include <cstdint>

// How one level spreads data over the n drives of a span, and the sizes that follow from it.
// Every operation refuses (-1 or false) a level the column does not take.
class RaidRule {
public:
    enum Shape : uint8_t { kNone, kStripe, kMirror, kSingleParity, kDoubleParity };

    explicit RaidRule(Shape shape) : shape(shape) {}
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
        kColumns
    };
    enum : uint8_t { kRaid1E = 17, kNoLevel = 255 };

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
};

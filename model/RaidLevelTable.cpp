// The per-level RAID arithmetic and the table of level codes.
#include "model/RaidLevelTable.h"

namespace {

// Answers RAID size questions in two steps: rule finds a level's row and takes the shape in the
// caller's column, then RaidRule does the arithmetic from that shape alone. A level can have
// different shapes in different columns, so a rule holds only for the column asked. Sizes are
// whole blocks, and divisions round down.
constexpr RaidRule::Shape N = RaidRule::kNone;
constexpr RaidRule::Shape S = RaidRule::kStripe;
constexpr RaidRule::Shape M = RaidRule::kMirror;
constexpr RaidRule::Shape P1 = RaidRule::kSingleParity;
constexpr RaidRule::Shape P2 = RaidRule::kDoubleParity;

struct Row {
    uint8_t level;
    uint8_t spanned;  // the multi-span level of a one-span primary level
    bool evenDrives;  // drives per span kept even on fresh drives
    RaidRule::Shape shapes[RaidLevelTable::kColumns];
};

constexpr uint8_t X = kNoLevel;

// Columns of each row: configured, fresh capacity, request, span record, minimum size, fresh
// record, stored level.
constexpr Row kRows[] = {
    {kRaid0, kRaid00, false, {S, S, S, S, S, S, S}},
    {kRaid1, kRaid10, true, {M, M, M, M, M, M, M}},
    {kRaid5, kRaid50, false, {P1, P1, P1, P1, P1, P1, P1}},
    {kRaid6, kRaid60, false, {P2, P2, P2, P2, P2, P2, P2}},
    {kRaid1E, X, false, {N, S, N, M, S, S, M}},  // a mirror in records; sized like 0 on fresh drives
    {kRaid10, X, true, {N, M, M, M, M, M, N}},
    {kRaid50, X, false, {N, P1, P1, P1, P1, P1, N}},
    {kRaid60, X, false, {N, P2, P2, P2, P2, P2, N}},
    {35, X, false, {N, M, N, N, S, N, N}},  // sized like 1 on fresh drives only
    {kRaid00, X, false, {N, S, S, S, S, S, N}},
};

const Row* find(uint8_t level) {
    for (const Row& row : kRows)
        if (row.level == level) return &row;
    return nullptr;
}

}  // namespace

uint32_t RaidRule::parity() const { return shape == kSingleParity ? 1 : shape == kDoubleParity ? 2 : 0; }

int32_t RaidRule::dataDrives(uint32_t n) const {
    if (shape == kNone || n < parity()) return -1;
    return static_cast<int32_t>(shape == kMirror ? n / 2 : n - parity());
}

int64_t RaidRule::dataDrives(uint32_t drives, uint32_t spans) const {
    if (shape == kNone) return -1;
    if (shape == kMirror) return drives / 2;
    // Signed 64-bit arithmetic lets too few drives give a negative count instead of wrapping: 2
    // single-parity drives over 3 spans give -1.
    return static_cast<int64_t>(drives) - static_cast<int64_t>(parity()) * spans;
}

bool RaidRule::capacity(uint64_t blocks, uint32_t n, uint64_t* out) const {
    if (shape == kNone || n < parity()) return false;
    *out = shape == kMirror ? blocks * n / 2 : blocks * (n - parity());
    return true;
}

bool RaidRule::perDrive(uint64_t size, uint32_t n, uint64_t* out) const {
    // Equality is refused here though capacity accepts it, because n equal to the parity would
    // make the divisor 0.
    if (shape == kNone || n <= parity()) return false;
    *out = shape == kMirror ? 2 * size / n : size / (n - parity());
    return true;
}

bool RaidRule::fit(uint64_t size, uint32_t n, uint64_t mask, uint64_t* out) const {
    uint64_t blocks = 0;
    // With single parity, size 1000 on 3 drives is 500 blocks each; a mask clearing the low 6 bits
    // leaves 448, so the result is 896.
    return perDrive(size, n, &blocks) && capacity(blocks & mask, n, out);
}

bool RaidRule::redundancy(uint64_t blocks, uint32_t n, uint64_t* out) const {
    if (shape == kNone || n < parity()) return false;
    *out = shape == kMirror ? blocks * n / 2 : blocks * parity();
    return true;
}

bool RaidRule::redundancyOfSize(uint64_t size, uint32_t n, uint64_t* out) const {
    if (shape == kNone) return false;
    if (shape == kStripe || shape == kMirror) {
        *out = shape == kMirror ? size : 0;
        return true;
    }
    // The division comes before the multiplication, so 1000 blocks on 4 single-parity drives take
    // 333.
    if (n <= parity()) return false;
    *out = size / (n - parity()) * parity();
    return true;
}

RaidRule RaidLevelTable::rule(uint8_t level, Column column) {
    const Row* row = find(level);
    if (row == nullptr || column >= kColumns) return RaidRule(column == kMinimumSize ? S : N);
    return RaidRule(row->shapes[column]);
}

int32_t RaidLevelTable::levelForDepth(uint8_t primary, uint8_t depth, bool enhancedMirror) {
    const Row* row = find(primary);
    // Only 0, 1, 5 and 6 have a shape in this column, and each of their rows names a spanned
    // level, so kNoLevel is not returned below.
    if (row == nullptr || row->shapes[kConfigured] == N) return -1;
    if (depth == 1 || (enhancedMirror && row->shapes[kConfigured] == M)) return primary;
    return row->spanned;
}

bool RaidLevelTable::evenDrivesPerSpan(uint8_t level) {
    const Row* row = find(level);
    return row != nullptr && row->evenDrives;
}

uint8_t RaidLevelTable::recordedPrl(uint8_t level, uint32_t drives) {
    return drives > 2 && rule(level, kConfigured).isMirror() ? static_cast<uint8_t>(kRaid1E) : level;
}

bool RaidLevelTable::splitMirrorBlocks(uint64_t requested, uint32_t total, uint8_t e, uint64_t mask, uint64_t* out) {
    if (total == 0) return false;
    // 1060 blocks over 6 drives give 353; with e 6 and a mask clearing the low 6 bits, the
    // remainder 33 exceeds 32 and 320 becomes 384. A remainder of 32 would stay at 320.
    const uint64_t x = 2 * requested / total;
    // A shift by 64 or more is undefined, so such an e gives strip 0, which skips the rounding and
    // only masks.
    const uint64_t strip = e < 64 ? 1ULL << e : 0;
    *out = strip != 0 && x % strip > strip / 2 ? (x & mask) + strip : x & mask;
    return true;
}

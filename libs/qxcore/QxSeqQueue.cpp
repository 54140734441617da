// The event sequence queue's sort and its positions over wrapping sequence numbers.
#include "qxcore/QxSeqQueue.h"

#include <algorithm>
#include <cstring>

#include "qxcore/QxBytes.h"

namespace qxcore {

uint32_t SeqRecordSize(uint8_t kind) {
    switch (kind) {
        case kSeqDriverEvents:
            return 200;
        case kSeqFirmwareLog:
            return 48;
        case kSeqLibraryEvents:
            return 256;
        default:
            return 0;
    }
}

uint64_t SeqSpace(uint8_t kind) { return kind == kSeqFirmwareLog ? 0x10000ull : 0x100000000ull; }

uint32_t SeqNumberOf(uint8_t kind, const uint8_t* record) {
    if (kind == kSeqFirmwareLog) return rd16(record, 12);
    if (kind == kSeqDriverEvents) return rd32(record, 4);
    return rd32(record, 0);
}

uint32_t SortSeqBatch(uint8_t kind, uint8_t* records, uint32_t n, uint32_t* seq) {
    const uint32_t size = SeqRecordSize(kind);
    if (size == 0 || records == nullptr) return 0;
    uint32_t taken = n;
    if (kind == kSeqDriverEvents) {
        taken = 0;
        while (taken < n && rd32(records + static_cast<size_t>(taken) * size, 0) != 0) ++taken;
    }
    std::vector<uint32_t> order(taken);
    for (uint32_t i = 0; i < taken; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return SeqNumberOf(kind, records + static_cast<size_t>(a) * size) <
               SeqNumberOf(kind, records + static_cast<size_t>(b) * size);
    });
    std::vector<uint8_t> sorted(static_cast<size_t>(taken) * size);
    for (uint32_t i = 0; i < taken; ++i)
        std::memcpy(&sorted[static_cast<size_t>(i) * size], records + static_cast<size_t>(order[i]) * size, size);
    if (taken > 0) std::memcpy(records, sorted.data(), sorted.size());
    for (uint32_t i = 0; i < taken; ++i) seq[i] = SeqNumberOf(kind, records + static_cast<size_t>(i) * size);
    std::sort(seq, seq + taken);
    return taken;
}

int16_t SeqNewestIndex(const uint32_t* seq, uint32_t n) {
    if (n == 0) return -1;
    if (seq[n - 1] - seq[0] <= n) return static_cast<int16_t>(n - 1);
    for (uint32_t i = 0; i + 1 < n; ++i)
        if (seq[i + 1] - seq[i] > 1) return static_cast<int16_t>(i);
    return -1;
}

int16_t SeqOldestIndex(const uint32_t* seq, uint32_t n) {
    int16_t newest = SeqNewestIndex(seq, n);
    if (n == 0) return newest;
    return static_cast<int16_t>((newest + 1) % n);
}

int16_t SeqIndexOf(const uint32_t* seq, uint32_t n, uint32_t s) {
    if (n == 0) return -1;
    int16_t idx = static_cast<int16_t>(static_cast<uint16_t>(s - seq[0]));
    if (idx < 0) return idx;
    if (static_cast<uint32_t>(idx) > n) idx = static_cast<int16_t>(static_cast<uint16_t>(s + n - 1 - seq[n - 1]));
    if (idx >= 0 && static_cast<uint32_t>(idx) < n && seq[idx] == s) return idx;
    return -1;
}

int32_t SeqNewCount(const uint32_t* seq, uint32_t n, uint64_t space, uint32_t* next, bool* overflow) {
    if (overflow != nullptr) *overflow = false;
    int16_t newest = SeqNewestIndex(seq, n);
    if (newest < 0) return 0;
    if (SeqIndexOf(seq, n, *next - 1) < 0) {
        if (*next > seq[newest]) return 0;
        if (overflow != nullptr) *overflow = true;
        *next = seq[(newest + 1) % n];
    }
    int32_t count = static_cast<int32_t>(seq[newest] - *next + 1);
    if (count < 0 && seq[newest] < *next) count += static_cast<int32_t>(static_cast<uint32_t>(space) - seq[0]);
    return count <= static_cast<int32_t>(n) ? count : 0;
}

}  // namespace qxcore

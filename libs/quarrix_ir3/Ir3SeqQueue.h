// The IR3 library's event sequence queue: one fetched batch of driver events, IOC log entries or
// library event records, sorted by their wrapping sequence numbers.
#pragma once

#include <cstdint>
#include <vector>

namespace qxir3 {

class CCircularQueue {
public:
    // An empty queue when n is 0 or the records cannot be held.
    CCircularQueue(uint8_t kind, const uint8_t* records, uint32_t n);

    uint16_t count() const { return m_count; }
    uint64_t sequenceSpace() const { return space; }
    const uint32_t* sequenceNumbers() const { return seq.data(); }
    // The sorted copy of record i.
    const uint8_t* record(uint32_t i) const;

    int16_t newestIndex() const;
    int16_t oldestIndex() const;
    int16_t indexOf(uint32_t seqNum) const;
    // The entries new since *next; 0xFFFF800A for an unknown controller.
    int32_t GetCount(uint32_t* next, uint32_t ctrlId) const;

private:
    uint8_t kind;
    uint64_t space;
    std::vector<uint32_t> seq;
    std::vector<uint8_t> records;
    uint16_t m_count;
};

}  // namespace qxir3

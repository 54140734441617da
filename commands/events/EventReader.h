// Reading event lists from a controller: one bounded list buffer, and collecting a counted
// number of records from a start sequence number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "firmware/EventRecord.h"

class Adapter;

namespace evtread {

// The most records one read asks for, and the most a collection holds.
const uint32_t kRecordsPerRead = 128;
const uint32_t kMaxCollected = 65536;

// A list buffer of room records; the count it answers is cut to that room.
class EventList {
public:
    explicit EventList(size_t room) : room(room), bytes(evtListSize(room), 0) {}
    uint8_t* data() { return bytes.data(); }
    uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }
    void clear() { std::fill(bytes.begin(), bytes.end(), 0); }
    uint32_t count() const;
    const VX_EVT_DETAIL& at(size_t i) const {
        return *reinterpret_cast<const VX_EVT_DETAIL*>(bytes.data() + evtListSize(i));
    }
    // Appends records [0, n) of other, as many as the room left takes.
    void append(const EventList& other, uint32_t n);

private:
    size_t room;
    std::vector<uint8_t> bytes;
};

// Reads up to count records (capped at kMaxCollected) matching filter from start on, in reads of
// at most 128 records; 0 or the first failed read's status.
int32_t collect(Adapter* adapter, uint32_t start, uint32_t filter, uint32_t count, EventList* out);

}  // namespace evtread

// Bounded event-list buffers and collection of counted records.
#include "commands/events/EventReader.h"

#include <algorithm>
#include <cstring>

#include "model/Adapter.h"

namespace evtread {

uint32_t EventList::count() const {
    uint32_t n;
    std::memcpy(&n, bytes.data(), sizeof(n));
    return static_cast<uint32_t>(std::min<size_t>(n, room));
}

void EventList::append(const EventList& other, uint32_t n) {
    uint32_t have = count();
    uint32_t take = static_cast<uint32_t>(std::min<size_t>({n, other.count(), room - have}));
    std::memcpy(bytes.data() + evtListSize(have), other.bytes.data() + kEvtListHeaderSize,
                static_cast<size_t>(take) * kEvtRecordSize);
    have += take;
    std::memcpy(bytes.data(), &have, sizeof(have));
}

int32_t collect(Adapter* adapter, uint32_t start, uint32_t filter, uint32_t count, EventList* out) {
    EventList chunk(kRecordsPerRead);
    uint32_t remaining = std::min(count, kMaxCollected);
    while (remaining > 0) {
        uint32_t n = std::min(remaining, kRecordsPerRead);
        chunk.clear();
        int32_t status = adapter->getEventList(start, chunk.data(), static_cast<uint32_t>(evtListSize(n)), filter);
        if (status != 0) return status;
        uint32_t got = std::min(chunk.count(), n);
        out->append(chunk, got);
        remaining -= n;
        if (got == 0) break;
        start = chunk.at(got - 1).seqNum + 1;
    }
    return 0;
}

}  // namespace evtread

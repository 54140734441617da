// Every drive of a device cache at an address of its own. A drive is named by its enclosure's
// processor device and its slot, or, in no enclosure, by its slot alone. A drive that the cache
// could not place in its enclosure (its enclosure page was not read, or the processor device that
// manages that enclosure was met by the walk and not kept) falls back to its slot alone; where
// another drive in no enclosure holds that slot too, that address would name two drives, and the
// drive is left out.
#pragma once

#include <cstdint>
#include <vector>

namespace qxcore {

// How a device's entry came to its enclosure fields.
enum EnclPlacement : uint8_t {
    kPlacedByPage = 0,     // as its enclosure page gives them (in no enclosure where the page says so)
    kEnclosureUnread = 1,  // its enclosure page could not be read
    kNeedsProcessor = 2,   // its page names an enclosure its processor manages: it is in it with that processor only
};

// A drive that falls back to its slot alone: in no enclosure for want of its enclosure page, or of
// its enclosure's processor, a device of one of the `processorsMet` handles.
template <typename Entry>
bool FallsBack(const Entry& e, const std::vector<uint16_t>& processorsMet) {
    if (e.enclPlacement == kEnclosureUnread) return true;
    if (e.enclPlacement != kNeedsProcessor) return false;
    for (uint16_t handle : processorsMet)
        if (handle == e.sepDevHandle) return true;
    return false;
}

const uint16_t kNoDevice = 0xFFFF;

// A drive of the table in no enclosure: in use, not an enclosure's own device, no enclosure device.
template <typename Entry>
bool InNoEnclosure(const Entry& e) {
    return e.devHandle != kNoDevice && e.deviceId != e.enclDeviceId && e.enclDeviceId == kNoDevice;
}

// Leaves out of a table of `count` entries (a device id is its entry's index) each drive that
// falls back (FallsBack) to a slot another drive in no enclosure holds too; the entries after it move down,
// their device ids and the enclosure device ids that name them with them, and the entries freed at
// the end are cleared. `left` is told of each drive left out. Answers the new count.
template <typename Entry, typename Clear, typename Left>
uint32_t LeaveOutSharedAddresses(Entry* list, uint32_t count, const std::vector<uint16_t>& processorsMet, Clear clear,
                                 Left left) {
    std::vector<uint16_t> renumbered(count, kNoDevice);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        bool shared = false;
        if (InNoEnclosure(list[i]) && FallsBack(list[i], processorsMet))
            for (uint32_t j = 0; j < count && !shared; ++j)
                shared = j != i && InNoEnclosure(list[j]) && list[j].slotNumber == list[i].slotNumber;
        if (shared)
            left(list[i]);
        else
            renumbered[i] = static_cast<uint16_t>(kept++);
    }
    if (kept == count) return count;
    auto renumber = [&](uint16_t id) { return id < count && renumbered[id] != kNoDevice ? renumbered[id] : id; };
    uint32_t to = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (renumbered[i] == kNoDevice) continue;
        if (to != i) list[to] = list[i];
        Entry& e = list[to++];
        e.deviceId = renumber(e.deviceId);
        e.enclDeviceId = renumber(e.enclDeviceId);
        e.partnerEnclDeviceId = renumber(e.partnerEnclDeviceId);
    }
    for (uint32_t i = kept; i < count; ++i) clear(&list[i]);
    return kept;
}

}  // namespace qxcore

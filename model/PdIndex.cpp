// Device id -> drive over a drive list.
#include "model/PdIndex.h"

#include "model/PhysicalDevice.h"

// Keeps a hash of device ids in step with a growing list: sync adds the new drives, and the
// look-ups read only the hash.
void PdIndex::reset() {
    indexed = nullptr;
    count = 0;
    stop = kNoStop;
    stopStatus = 0;
    entries.clear();
}

void PdIndex::sync(ArrayList<PhysicalDevice*>* list) {
    if (list != indexed || list == nullptr || list->getCount() < count) {
        reset();
        indexed = list;
    }
    if (list == nullptr) return;
    for (; count < list->getCount(); ++count) {
        PhysicalDevice* pd = list->get(count);
        uint16_t id = 0;
        int32_t status = pd != nullptr ? pd->getDeviceId(&id) : 0;
        if (pd == nullptr || status != 0) {
            if (stop == kNoStop) {
                // Only the first failure sets the stop; later drives are still indexed for
                // findAny.
                stop = count;
                stopStatus = status;
            }
            continue;
        }
        // emplace leaves an existing entry alone, so a duplicate id keeps its first drive.
        entries.emplace(id, Entry{count, pd});
    }
}

PhysicalDevice* PdIndex::find(uint16_t deviceId) const {
    auto it = entries.find(deviceId);
    // kNoStop exceeds any 16-bit position, so without a stop every entry passes.
    return it != entries.end() && it->second.position < stop ? it->second.pd : nullptr;
}

PhysicalDevice* PdIndex::findAny(uint16_t deviceId) const {
    auto it = entries.find(deviceId);
    return it != entries.end() ? it->second.pd : nullptr;
}

// Device id -> drive over a drive list, so that a look-up by device id does not walk the list.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "base/ArrayList.h"

class PhysicalDevice;

// Answers as a walk in list order would: the first drive with the id. A drive without an entry
// or without a readable id is where a stopping walk ends (find) and what a skipping walk passes
// over (findAny). Follows the list as it grows; reset() when the list is replaced or deleted.
class PdIndex {
public:
    // Index `list` as it stands: drives appended since the last call are added.
    void sync(ArrayList<PhysicalDevice*>* list);
    void reset();

    // The first drive with the id before the first drive a walk stops at; null when none.
    PhysicalDevice* find(uint16_t deviceId) const;
    // The first drive with the id anywhere in the list; null when none.
    PhysicalDevice* findAny(uint16_t deviceId) const;

    // Where a stopping walk ends early: a missing drive (status 0) or an unreadable id (its status).
    bool stops() const { return stop != kNoStop; }
    bool stopsAtMissingDrive() const { return stops() && stopStatus == 0; }
    int32_t getStopStatus() const { return stopStatus; }

private:
    static const uint32_t kNoStop = 0x10000;
    struct Entry {
        uint32_t position;
        PhysicalDevice* pd;
    };

    const ArrayList<PhysicalDevice*>* indexed = nullptr;
    uint16_t count = 0;
    uint32_t stop = kNoStop;
    int32_t stopStatus = 0;
    std::unordered_map<uint16_t, Entry> entries;
};

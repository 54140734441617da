// The process-wide enclosure lists of a controller: one entry per enclosure (partner paths
// folded) and the complete list, each entry a 532-byte summary.
#pragma once

#include <cstdint>
#include <vector>

class Controller;

// Entries of a firmware list as read: the classic list's fixed records, or the extended list's
// chained ones.
struct SourceEntries {
    std::vector<const uint8_t*> at;
    std::vector<uint32_t> size;
};

class ExtEnclList {
public:
    enum : uint32_t { kEntrySize = 532, kClassicListSize = 4616, kClassicEntrySize = 144, kClassicCapacity = 32 };

    static ExtEnclList* getInstance(Controller* controller);
    virtual ~ExtEnclList() {}

    int32_t extractEnclosureList(Controller* controller, uint8_t keepBoth);
    int32_t extractCompleteEnclosureList(Controller* controller);

    uint8_t getCount() const { return count; }
    uint8_t getCompleteCount() const { return completeCount; }
    // Entries below the count; an index beyond it gives id 0xFFFF and a null entry.
    int32_t getEnclDeviceId(uint8_t index, uint16_t* out) const;
    int32_t getCompleteEnclDeviceId(uint8_t index, uint16_t* out) const;
    int32_t getEnclEntry(uint8_t index, const uint8_t** out) const;
    int32_t getCompleteEnclEntry(uint8_t index, const uint8_t** out) const;

    // One source entry mapped into a 532-byte entry.
    static void mapClassic(const uint8_t* source, uint8_t* entry);
    static void mapExtended(const uint8_t* source, uint32_t sourceSize, uint8_t* entry);

private:
    explicit ExtEnclList(Controller*) {}
    int32_t extractExtEnclosureList(Controller* controller, uint8_t keepBoth);
    int32_t extendedCompleteList(Controller* controller);
    // Fills the enclosure list with the entries not marked removed.
    void fillKept(const SourceEntries& e, const std::vector<uint16_t>& ids, bool isExtended);

    uint8_t count = 0;
    uint8_t completeCount = 0;
    uint8_t extended = 0;
    std::vector<uint8_t> list;
    std::vector<uint8_t> complete;
};

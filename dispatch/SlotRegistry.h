// A table of processor creators by 16-bit id: the common body of the verb and processor registries.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "base/ArrayList.h"
#include "dispatch/CommandProcessor.h"
#include "dispatch/RegistryMessages.h"

// Instances have static storage: the table starts as the zero bytes the loader maps, and the
// constructor writes none of it, so a run touches only the slots it registers.
template <uint16_t SlotCount, uint8_t CreatorsPerSlot>
class SlotRegistry {
public:
    enum { kSlotCount = SlotCount, kCreatorsPerSlot = CreatorsPerSlot };

    SlotRegistry() {}
    SlotRegistry(const SlotRegistry&) = delete;
    SlotRegistry& operator=(const SlotRegistry&) = delete;

    // Appends the creator to the id's slot; an id out of range or a full slot is reported
    // and stores nothing.
    void registerCreator(uint16_t id, const CpCreator& creator) {
        if (id >= kSlotCount) {
            reportIdOutOfRange(id);
            return;
        }
        Slot& s = slots[id];
        if (s.count >= kCreatorsPerSlot) {
            reportSlotFull(s.count, id);
            return;
        }
        new (s.creators[s.count++]) CpCreator(creator);
    }

    // The first non-null answer of the id's creators, asked in registration order with typeCode.
    CommandProcessor* createFor(uint16_t id, uint16_t typeCode) {
        if (id >= kSlotCount) return nullptr;
        Slot& s = slots[id];
        for (uint8_t i = 0; i < s.count; ++i) {
            CommandProcessor* p = (*std::launder(reinterpret_cast<const CpCreator*>(s.creators[i])))(typeCode);
            if (p != nullptr) return p;
        }
        return nullptr;
    }

    uint8_t count(uint16_t id) const { return id < kSlotCount ? slots[id].count : 0; }
    bool isEmpty(uint16_t id) const { return count(id) == 0; }

private:
    // Trivial, so the table needs no construction; a creator is made in place when registered.
    struct Slot {
        uint8_t count;
        alignas(CpCreator) unsigned char creators[kCreatorsPerSlot][sizeof(CpCreator)];
    };
    static_assert(std::is_trivially_destructible<CpCreator>::value, "creators are never destroyed");
    Slot slots[kSlotCount];
};

// Registers T's creator in Registry under each id of T's list.
// T provides: static T* createCp(uint16_t typeCode) and
// static ArrayList<unsigned short>* getTokenIdList() (a new list the caller deletes).
template <typename Registry, typename T>
void registerProcessorClass() {
    CpCreator creator = bindFunction<CpCreator>(&T::createCp);
    Registry* registry = Registry::getInstance();
    ArrayList<unsigned short>* ids = T::getTokenIdList();
    if (ids == nullptr) return;
    // An 8-bit walk: a key list holds at most 255 ids.
    for (uint8_t i = 0; i < ids->getCount() && i < 255; ++i) registry->registerCreator(ids->get(i), creator);
    delete ids;
}

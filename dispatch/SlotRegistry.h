// A table of processor creators by 16-bit id: the common body of the verb and processor registries.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "base/ArrayList.h"
#include "dispatch/CommandProcessor.h"
#include "dispatch/RegistryMessages.h"

// Instances have static storage: the tables start as the zero bytes the loader maps, and the
// constructor writes none of them. A slot names its creators in a pool filled in registration
// order, so a run touches a few pages however its ids are spread.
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
        // The pool holds every slot full: it cannot run out first.
        const uint16_t at = static_cast<uint16_t>(used++);
        new (pool[at].creator) CpCreator(creator);
        if (s.count == 0)
            s.first = at;
        else
            pool[s.last].next = at;
        s.last = at;
        ++s.count;
    }

    // The first non-null answer of the id's creators, asked in registration order with typeCode.
    CommandProcessor* createFor(uint16_t id, uint16_t typeCode) {
        if (id >= kSlotCount) return nullptr;
        const Slot& s = slots[id];
        uint16_t at = s.first;
        for (uint8_t i = 0; i < s.count; ++i, at = pool[at].next) {
            CommandProcessor* p = (*std::launder(reinterpret_cast<const CpCreator*>(pool[at].creator)))(typeCode);
            if (p != nullptr) return p;
        }
        return nullptr;
    }

    uint8_t count(uint16_t id) const { return id < kSlotCount ? slots[id].count : 0; }
    bool isEmpty(uint16_t id) const { return count(id) == 0; }

private:
    // Trivial, so the tables need no construction; a creator is made in place when registered.
    struct Slot {
        uint8_t count;
        uint16_t first;  // pool places of the first and the last creator
        uint16_t last;
    };
    struct Entry {
        alignas(CpCreator) unsigned char creator[sizeof(CpCreator)];
        uint16_t next;  // pool place of the slot's next creator
    };
    static_assert(std::is_trivially_destructible<CpCreator>::value, "creators are never destroyed");
    static_assert(uint32_t(kSlotCount) * kCreatorsPerSlot <= 0xFFFF, "pool places are 16-bit");
    Slot slots[kSlotCount];
    Entry pool[uint32_t(kSlotCount) * kCreatorsPerSlot];
    uint32_t used;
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

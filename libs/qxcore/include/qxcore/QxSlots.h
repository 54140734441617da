// Per-controller storage made when a controller slot first needs it and freed at the library's
// end: a run that serves no adapter carries none of it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace qxcore {

template <class T, uint32_t N>
class SlotStore {
public:
    // Slot i's storage, zeroed when made; null for a slot out of range.
    T* at(uint32_t i) {
        if (i >= N) return nullptr;
        std::lock_guard<std::mutex> hold(mutex);
        if (!slots[i]) slots[i].reset(new T());
        return slots[i].get();
    }
    // Slot i's storage if it was made, else null.
    T* find(uint32_t i) {
        if (i >= N) return nullptr;
        std::lock_guard<std::mutex> hold(mutex);
        return slots[i].get();
    }
    // Frees every slot; no thread may hold a slot's storage then.
    void release() {
        std::lock_guard<std::mutex> hold(mutex);
        for (auto& slot : slots) slot.reset();
    }

private:
    std::mutex mutex;
    std::unique_ptr<T> slots[N];
};

// A store never destroyed: the libraries' clean-up may run after the process's static destructors.
template <class T, uint32_t N>
SlotStore<T, N>& lastingSlotStore() {
    static SlotStore<T, N>* store = new SlotStore<T, N>();
    return *store;
}

}  // namespace qxcore

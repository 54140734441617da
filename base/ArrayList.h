// The program's growable array: 16-bit count and capacity, grows by 4 slots.
#pragma once

#include <cstdlib>
#include <new>

#include "base/List.h"

template <typename T>
class ArrayList : public List<T> {
public:
    static const uint16_t kMaxCount = 0xFFFF;

    explicit ArrayList(uint16_t capacity = 4)
        : List<T>(capacity), items(capacity ? new T[capacity]() : nullptr), full(false) {}
    ~ArrayList() override { delete[] items; }
    ArrayList(const ArrayList&) = delete;
    ArrayList& operator=(const ArrayList&) = delete;

    // No bounds test: callers keep index < count.
    T get(uint16_t index) override { return items[index]; }

    // At 65,535 items the list refuses to grow: the item is dropped and
    // isFull() reports it, so callers can fail cleanly instead of wrapping.
    ArrayList<T>* add(T item) override {
        if (this->count >= this->capacity) {
            if (this->count == kMaxCount) {
                full = true;
                return this;
            }
            uint32_t grown = static_cast<uint32_t>(this->capacity) + 4;
            if (grown > kMaxCount) grown = kMaxCount;
            T* bigger = new T[grown]();
            for (uint16_t i = 0; i < this->count; ++i) bigger[i] = items[i];
            delete[] items;
            items = bigger;
            this->capacity = static_cast<uint16_t>(grown);
        }
        items[this->count++] = item;
        return this;
    }

    void sort(int (*compare)(const void*, const void*)) override {
        if (this->count > 1) qsort(items, this->count, sizeof(T), compare);
    }

    void remove(uint16_t index) override {
        if (index >= this->count) return;
        for (uint16_t i = index; i + 1 < this->count; ++i) items[i] = items[i + 1];
        --this->count;
    }

    bool contains(const T& value, uint16_t first, uint16_t last) const {
        if (first >= this->count) return false;
        if (last >= this->count) last = this->count - 1;
        if (last < first) return false;
        for (uint32_t i = first; i <= last; ++i)
            if (items[i] == value) return true;
        return false;
    }

    void addUnlessPresent(const T& value, bool skipPresent) {
        if (skipPresent && this->count > 0 && contains(value, 0, this->count - 1)) return;
        add(value);
    }

    uint16_t getCount() const { return this->count; }
    T getAt(uint16_t index) { return ArrayList<T>::get(index); }
    uint16_t getCountWrap() const { return getCount(); }
    uint16_t getCapacity() const { return this->capacity; }
    bool isFull() const { return full; }

private:
    T* items;
    bool full;
};

template <typename T>
class ArrayListIterator {
public:
    ArrayListIterator(List<T>* list, uint16_t start = 0) : list(list), index(start) {}
    virtual ~ArrayListIterator() {}
    void reset() { index = 0; }
    bool isEnd() const { return index >= list->listCount(); }
    void next() { ++index; }
    T current() { return list->get(index); }

private:
    List<T>* list;
    uint16_t index;
};

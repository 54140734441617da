// Abstract list interface of the program's containers.
#pragma once

#include <cstdint>

// Sets an index-based interface whose implementers must keep count up to date themselves, as
// listCount merely reports it; 16 bits cap it at 65535.
template <typename T>
class List {
public:
    explicit List(uint16_t capacity) : count(0), capacity(capacity) {}
    virtual ~List() {}
    virtual T get(uint16_t index) = 0;
    virtual List<T>* add(T item) = 0;
    virtual void sort(int (*compare)(const void*, const void*)) = 0;
    virtual void remove(uint16_t index) = 0;
    uint16_t listCount() const { return count; }

protected:
    uint16_t count;
    uint16_t capacity;
};

// Fixed-capacity list of the class type codes of a controller's class chain.
#pragma once

#include <cstdint>

class ControllerTypeList {
public:
    enum : uint16_t { kNone = 255 };

    explicit ControllerTypeList(uint16_t capacity);
    virtual ~ControllerTypeList();
    ControllerTypeList(const ControllerTypeList&) = delete;
    ControllerTypeList& operator=(const ControllerTypeList&) = delete;

    // A code beyond the capacity is ignored.
    void add(uint16_t code);
    // kNone for a position at or past the count.
    uint16_t get(uint16_t position) const;
    uint16_t getCount() const { return count; }

private:
    uint16_t capacity;
    uint16_t count;
    uint16_t* codes;
};

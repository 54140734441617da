// Table of parameter kinds and the provider operations that handle them.
#pragma once

#include <cstdint>

class DpParams;
class MfiDataProvider;

typedef int32_t (MfiDataProvider::*DpHandler)(DpParams*);

class DpHandlerTable {
public:
    enum : uint8_t { kCapacity = 32 };

    DpHandlerTable();
    // A 33rd entry is ignored.
    void add(uint16_t kind, DpHandler handler);
    // Newest entry first; null when the kind is absent.
    DpHandler find(uint16_t kind) const;
    DpHandler getAt(uint8_t index) const;
    uint8_t getCount() const { return count; }

private:
    struct Entry {
        uint16_t kind;
        DpHandler handler;
    };
    Entry entries[kCapacity];
    DpHandler byIndex[kCapacity];  // cleared and never filled
    uint8_t count;
};

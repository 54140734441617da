// Table of parameter kinds and the provider operations that handle them.
#include "access/DpHandlerTable.h"

DpHandlerTable::DpHandlerTable() : count(0) {
    for (uint8_t i = 0; i < kCapacity; ++i) {
        entries[i].kind = 0;
        entries[i].handler = nullptr;
        byIndex[i] = nullptr;
    }
}

void DpHandlerTable::add(uint16_t kind, DpHandler handler) {
    if (count >= kCapacity) return;
    entries[count].kind = kind;
    entries[count].handler = handler;
    ++count;
}

DpHandler DpHandlerTable::find(uint16_t kind) const {
    for (int i = count - 1; i >= 0; --i)
        if (entries[i].kind == kind) return entries[i].handler;
    return nullptr;
}

DpHandler DpHandlerTable::getAt(uint8_t index) const {
    return index < count && index < kCapacity ? byIndex[index] : nullptr;
}

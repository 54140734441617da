// Read-only view of a command's option list: counts and look-ups by token id.
#pragma once

#include <cstdint>

#include "base/LinkedList.h"
#include "command/KeyValue.h"

class KeyValueQuery {
public:
    explicit KeyValueQuery(LinkedList<KeyValue*>* list) : list(list) {}
    ~KeyValueQuery() {}

    uint32_t size() const;
    uint32_t count(uint16_t tokenId) const;
    // The n-th option (0-based) with that id, or null.
    KeyValue* get(uint16_t tokenId, uint32_t n) const;
    // Callers pass positions below size().
    KeyValue* getAt(uint32_t position) const;

private:
    LinkedList<KeyValue*>* list;
};

// Read-only view of a command's option list: counts and look-ups by token id.
#include "command/KeyValueQuery.h"

uint32_t KeyValueQuery::size() const { return list ? list->size() : 0; }

uint32_t KeyValueQuery::count(uint16_t tokenId) const {
    if (!list) return 0;
    uint32_t n = 0;
    for (auto it = list->begin(); it != list->end(); ++it)
        if (*it && (*it)->getTokenId() == tokenId) ++n;
    return n;
}

KeyValue* KeyValueQuery::get(uint16_t tokenId, uint32_t n) const {
    if (!list) return nullptr;
    uint32_t seen = 0;
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (*it && (*it)->getTokenId() == tokenId) {
            if (seen == n) return *it;
            ++seen;
        }
    }
    return nullptr;
}

KeyValue* KeyValueQuery::getAt(uint32_t position) const {
    if (!list || position >= list->size()) return nullptr;
    return list->itemAt(position);
}

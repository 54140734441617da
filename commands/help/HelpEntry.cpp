// Help rows and their keyword-id lists.
#include "commands/help/HelpEntry.h"

HelpTokenList::HelpTokenList(uint32_t count, const uint16_t* ids) {
    for (uint32_t i = 0; i < count; ++i) pushBack(ids[i]);
}

bool HelpTokenList::contains(int id) const {
    for (Iterator it = begin(); it != end(); ++it) {
        if (*it == id) return true;
    }
    return false;
}

HelpEntry::HelpEntry(const HelpTokenList& ids, const char* text)
    : tokenIds(ids), usageText(text), cpId(0), oemFilter(0) {}

HelpEntry::HelpEntry(const HelpTokenList& ids, const char* text, int32_t cpId)
    : tokenIds(ids), usageText(text), cpId(cpId), oemFilter(0) {}

HelpEntry::HelpEntry(const HelpTokenList& ids, const char* text, int32_t cpId, int32_t oemFilter)
    : tokenIds(ids), usageText(text), cpId(cpId), oemFilter(oemFilter) {}

// Help rows and their keyword-id lists.
#include "commands/help/HelpEntry.h"

HelpTokenList::HelpTokenList(uint32_t count, const uint16_t* ids) : ids(ids), count(ids != nullptr ? count : 0) {}

bool HelpTokenList::contains(int id) const {
    for (uint16_t own : *this)
        if (own == id) return true;
    return false;
}

HelpEntry::HelpEntry(const HelpTokenList& ids, const char* text)
    : tokenIds(ids), usageText(text), cpId(0), oemFilter(0) {}

HelpEntry::HelpEntry(const HelpTokenList& ids, const char* text, int32_t cpId)
    : tokenIds(ids), usageText(text), cpId(cpId), oemFilter(0) {}

HelpEntry::HelpEntry(const HelpTokenList& ids, const char* text, int32_t cpId, int32_t oemFilter)
    : tokenIds(ids), usageText(text), cpId(cpId), oemFilter(oemFilter) {}

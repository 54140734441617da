// One row of the help table: keyword ids, usage text, processor and edition conditions.
#pragma once

#include <cstdint>

#include "base/LinkedList.h"

// Keyword token ids under which a help row is found.
class HelpTokenList : public LinkedList<int> {
public:
    HelpTokenList(uint32_t count, const uint16_t* ids);
    bool contains(int id) const;
};

class HelpEntry {
public:
    HelpEntry(const HelpTokenList& ids, const char* text);
    HelpEntry(const HelpTokenList& ids, const char* text, int32_t cpId);
    HelpEntry(const HelpTokenList& ids, const char* text, int32_t cpId, int32_t oemFilter);

    // Prints the usage text with every "%s" replaced by the program name.
    void print() const;

    HelpTokenList tokenIds;
    const char* usageText;  // static, never freed
    int32_t cpId;           // 0: no processor condition
    int32_t oemFilter;      // 0 every edition, 255 own edition, else an OEM id
};

// Prints a usage text through the current writer, "%s" as the lower-case program name.
void printHelpText(const char* text);

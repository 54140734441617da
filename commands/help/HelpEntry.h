// One row of the help table: keyword ids, usage text, processor and edition conditions.
#pragma once

#include <cstdint>

// Keyword token ids under which a help row is found: a view of the row's own ids, which are
// static, so a row costs no allocation.
class HelpTokenList {
public:
    HelpTokenList() : ids(nullptr), count(0) {}
    HelpTokenList(uint32_t count, const uint16_t* ids);
    bool contains(int id) const;
    uint32_t size() const { return count; }
    const uint16_t* begin() const { return ids; }
    const uint16_t* end() const { return ids + count; }

private:
    const uint16_t* ids;
    uint32_t count;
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

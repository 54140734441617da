// SES pages from an enclosure's "ses" member:
//   {"types": [{"type", "count", "status": [element words], "names": [texts], "overall": text}],
//    "vendorLength", "descriptorLength", "logicalId", "generation"}
// An element word is the 4-byte status element read most significant byte first; absent words
// report OK. Without "ses" the types follow the enclosure's counts (slots, power supplies, fans,
// temperature sensors, alarms, SIMs), every element OK but a slot no drive is in (not installed).
#include "platform/simfw/SesPages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// One element type as the pages show it. The source points into the enclosure's own json, so the
// enclosure must outlive the list and stay unchanged while a page is built.
struct TypeHeader {
    uint8_t type;
    uint8_t count;
    const json* source;  // null for a derived type
};

// Writes the size low bytes of value, most significant first: 0x1234 in 2 bytes gives 12 34. The
// vector must already reach offset + size, as nothing here grows it.
void putBe(std::vector<uint8_t>& at, size_t offset, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) at[offset + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

// Fills a fixed field: shorter text is padded with spaces, longer text is cut at size, and no
// terminator is written.
void putText(std::vector<uint8_t>& at, size_t offset, const std::string& value, size_t size) {
    std::fill(at.begin() + offset, at.begin() + offset + size, ' ');
    std::memcpy(at.data() + offset, value.data(), std::min(value.size(), size));
}

std::vector<TypeHeader> typesOf(const json& e) {
    std::vector<TypeHeader> types;
    const json& ses = memberOf(e, "ses");
    const json& list = memberOf(ses, "types");
    // A list that is present decides alone, even when empty: the enclosure's counts are then not
    // looked at.
    if (list.is_array()) {
        for (const json& t : list)
            types.push_back({static_cast<uint8_t>(num(t, "type")), static_cast<uint8_t>(num(t, "count")), &t});
        return types;
    }
    const struct {
        uint8_t type;
        const char* member;
    } derived[] = {{0x17, "slots"},  {0x02, "powerSupplies"}, {0x03, "fans"}, {0x04, "temperatureSensors"},
                   {0x06, "alarms"}, {0x07, "sims"}};
    // The table's order is the order of the types in the pages. A count of 0 gives no type, and
    // one above 255 is held at 255 because the count field is one byte.
    for (const auto& d : derived) {
        uint64_t n = num(e, d.member);
        if (n != 0) types.push_back({d.type, static_cast<uint8_t>(n > 255 ? 255 : n), nullptr});
    }
    return types;
}

// The slots of the enclosure that hold one of the drives, when the caller knows them.
bool slotInstalled(const json& enclosure, const json* drives, size_t slot) {
    // Without a drive list nothing is known about the slots, so each one counts as installed.
    if (drives == nullptr || !drives->is_array()) return true;
    const uint64_t id = num(enclosure, "deviceId");
    // A drive that lacks its slot reads as 0xFFFF, which no element index reaches, so it fills no
    // slot.
    for (const json& d : *drives)
        if (num(d, "enclosure", 0xFFFF) == id && num(d, "slot", 0xFFFF) == slot) return true;
    return false;
}

// Takes the profile's word when the type has one at this index, else a default by type. A listed
// type with fewer words than elements therefore falls through to the same defaults as a derived
// one.
uint32_t elementWord(const json& e, const json* drives, const TypeHeader& t, size_t i) {
    if (t.source != nullptr) {
        const json& words = memberOf(*t.source, "status");
        if (words.is_array() && i < words.size()) {
            const json& w = words[i];
            if (w.is_number_unsigned()) return static_cast<uint32_t>(w.get<uint64_t>());
            // Base 0 lets the text carry its own prefix, so "0x05000000" is read as hex and plain
            // digits as decimal.
            if (w.is_string()) return static_cast<uint32_t>(std::stoull(w.get<std::string>(), nullptr, 0));
        }
    }
    // SES offsets temperatures by 20, so 0x2D, which is 45, in the third byte means 25.
    if (t.type == 0x04) return 0x01002D00;                                  // 25 degrees
    if (t.type == 0x17 && !slotInstalled(e, drives, i)) return 0x05000000;  // not installed
    return 0x01000000;
}

std::string nameOf(const TypeHeader& t, size_t i) {
    if (t.source == nullptr) return std::string();
    const json& names = memberOf(*t.source, "names");
    if (names.is_array() && i < names.size() && names[i].is_string()) return names[i].get<std::string>();
    return std::string();
}

// The length field leaves out the page's first 4 bytes, so a page of 8 bytes reports 4. Call it
// once the page has its final size.
void finishLength(std::vector<uint8_t>& page) { putBe(page, 2, page.size() - 4, 2); }

std::vector<uint8_t> configurationPage(const json& e, const std::vector<TypeHeader>& types) {
    const json& ses = memberOf(e, "ses");
    uint64_t vendor = num(ses, "vendorLength");
    // The default of 36 covers the fixed identity fields, with vendor bytes on top. The cap at 255
    // comes first because the size is both stored in one byte and used to lay out the page.
    uint64_t descriptor = num(ses, "descriptorLength", 36 + vendor);
    if (descriptor > 255) descriptor = 255;
    std::vector<uint8_t> page(12 + descriptor + 4 * types.size(), 0);
    page[0] = 0x01;
    page[8] = 0x11;
    page[10] = static_cast<uint8_t>(types.size());
    page[11] = static_cast<uint8_t>(descriptor);
    // The identity fields end at byte 48 (44 + 4), so a shorter page goes without them and nothing
    // is written past its end.
    if (page.size() >= 48) {
        putBe(page, 12, num(ses, "logicalId", num(e, "sasAddress")), 8);
        putText(page, 20, text(e, "vendor"), 8);
        putText(page, 28, text(e, "product"), 16);
        putText(page, 44, text(e, "revision"), 4);
    }
    // The type headers follow the descriptor, 4 bytes each with the last two left zero. With the
    // default of 36 the first one starts at byte 48.
    size_t at = 12 + descriptor;
    for (const TypeHeader& t : types) {
        page[at] = t.type;
        page[at + 1] = t.count;
        at += 4;
    }
    finishLength(page);
    return page;
}

std::vector<uint8_t> statusPage(const json& e, const json* drives, const std::vector<TypeHeader>& types) {
    std::vector<uint8_t> page(8, 0);
    page[0] = 0x02;
    for (const TypeHeader& t : types) {
        // Each type opens with an overall element left at zero, so a type of count 3 takes 16
        // bytes. Readers find elements by position, so it must stay even for a count of 0.
        page.resize(page.size() + 4, 0);  // overall status
        for (size_t i = 0; i < t.count; ++i) {
            size_t at = page.size();
            page.resize(at + 4);
            uint32_t word = elementWord(e, drives, t, i);
            putBe(page, at, word, 4);
            // Unrecoverable, critical and noncritical elements raise the page's summary bits.
            uint8_t code = (word >> 24) & 0x0F;
            // The code is the low four bits of the word's first byte: 0x02000000 gives 2 and sets
            // 0x02, while 0x05000000 (not installed) sets nothing. Bits gather over all types.
            if (code == 4) page[1] |= 0x01;
            if (code == 2) page[1] |= 0x02;
            if (code == 3) page[1] |= 0x04;
        }
    }
    finishLength(page);
    return page;
}

// Appends a 4-byte header, whose last two bytes hold the text length, then the text: "Fan1" takes
// 8 bytes. An empty name still adds its header, which keeps later descriptors in step with their
// elements.
void putDescriptor(std::vector<uint8_t>& page, const std::string& name) {
    size_t at = page.size();
    page.resize(at + 4 + name.size(), 0);
    putBe(page, at + 2, name.size(), 2);
    std::memcpy(page.data() + at + 4, name.data(), name.size());
}

// Walks the types as the status page does, overall entry first and then one per element, so the
// nth descriptor belongs to the nth status element.
std::vector<uint8_t> descriptorPage(const std::vector<TypeHeader>& types) {
    std::vector<uint8_t> page(8, 0);
    page[0] = 0x07;
    for (const TypeHeader& t : types) {
        putDescriptor(page, t.source != nullptr ? text(*t.source, "overall") : std::string());
        for (size_t i = 0; i < t.count; ++i) putDescriptor(page, nameOf(t, i));
    }
    finishLength(page);
    return page;
}

}  // namespace

std::vector<uint8_t> sesPage(const json& enclosure, uint8_t code, bool* known, const json* drives) {
    *known = true;
    // Every page is built from this one list, which keeps type order and counts the same across
    // configuration, status and descriptors.
    std::vector<TypeHeader> types = typesOf(enclosure);
    switch (code) {
        case 0x00: {
            // The codes after the 4-byte header are those the switch answers; a page added below
            // must be listed here too.
            std::vector<uint8_t> page = {0x00, 0, 0, 0, 0x00, 0x01, 0x02, 0x07};
            finishLength(page);
            return page;
        }
        case 0x01:
        case 0x02: {
            std::vector<uint8_t> page =
                code == 0x01 ? configurationPage(enclosure, types) : statusPage(enclosure, drives, types);
            // Both pages carry the same generation in bytes 4 to 7, so a reader can tell that they
            // belong together. Writing it after the length is fine, as the size does not change.
            putBe(page, 4, num(memberOf(enclosure, "ses"), "generation"), 4);
            return page;
        }
        case 0x07:
            return descriptorPage(types);
        default:
            *known = false;
            return std::vector<uint8_t>();
    }
}

}  // namespace simfw

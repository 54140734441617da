// The platform security-protocol pages 49 to 52 of the manufacturing extended pages, from the
// controller profile's "securityPages".
#include <cstring>

#include "platform/simfw/Model.h"
#include "platform/simfw/SecurityPageData.h"

namespace simfw {

namespace {

// Writes all four bytes or none, in the host's byte order: with length 18, a value at 16 would end
// at 20 and is dropped whole, never cut.
void put32(uint8_t* data, uint32_t length, uint32_t at, uint32_t value) {
    if (at + 4 <= length) std::memcpy(data + at, &value, sizeof(value));
}

// Keeps only the low byte of value, so a caller with a wider field shifts it and writes each byte
// itself.
void put8(uint8_t* data, uint32_t length, uint32_t at, uint64_t value) {
    if (at < length) data[at] = static_cast<uint8_t>(value);
}

// A list's count byte: the list's length, or the profile's own claim under countName.
uint64_t countOf(const json& pages, const json& list, const char* countName) {
    // The claim wins even when it differs from the list, so a page can report more or fewer
    // entries than it carries.
    if (pages.contains(countName)) return num(pages, countName);
    return list.is_array() ? list.size() : 0;
}

}  // namespace

bool fillSecurityPage(const json& ctrl, uint8_t page, uint8_t* data, uint32_t length) {
    if (page < 49 || page > 52) return false;
    const json& pages = memberOf(profileOf(ctrl), "securityPages");
    // Leaves before data is touched, so a caller that gets false still has its buffer as it was.
    if (!pages.is_object() || pages.empty()) return false;
    // Bytes no line below sets read as zero, among them the gaps between fields and the unused
    // tail.
    std::memset(data, 0, length);
    if (page == 49) {
        put8(data, length, 8, num(pages, "protocolFlags"));
        // The flags go low byte first: 0x0123 puts 0x23 at byte 8 and 0x01 at byte 9.
        put8(data, length, 9, num(pages, "protocolFlags") >> 8);
    } else if (page == 50) {
        const json& certs = memberOf(pages, "certificateAlgorithms");
        put8(data, length, 8, num(pages, "slotGroups"));
        put8(data, length, 9, num(pages, "slots"));
        put8(data, length, 12, countOf(pages, certs, "certificateCount"));
        // Entries are 20 bytes apart from byte 16, so the second has its base at 36 and its hash
        // at 40. Testing is_array in the condition skips a list that is absent.
        for (size_t i = 0; certs.is_array() && i < certs.size(); ++i) {
            put32(data, length, static_cast<uint32_t>(16 + 20 * i), static_cast<uint32_t>(num(certs[i], "base")));
            put32(data, length, static_cast<uint32_t>(20 + 20 * i), static_cast<uint32_t>(num(certs[i], "hash")));
        }
    } else if (page == 51) {
        const json& records = memberOf(pages, "measurementAlgorithms");
        put8(data, length, 8, countOf(pages, records, "measurementCount"));
        // Entries are 16 bytes apart: the second puts its standard at 32 and its mask at 36.
        for (size_t i = 0; records.is_array() && i < records.size(); ++i) {
            put8(data, length, static_cast<uint32_t>(16 + 16 * i), num(records[i], "standard"));
            put32(data, length, static_cast<uint32_t>(20 + 16 * i), static_cast<uint32_t>(num(records[i], "mask")));
        }
    } else {
        const json& versions = memberOf(pages, "spdmVersions");
        put8(data, length, 8, countOf(pages, versions, "versionCount"));
        for (size_t i = 0; versions.is_array() && i < versions.size(); ++i) {
            // An entry that is not an unsigned number is written as 0 and still takes its place,
            // so later versions keep their positions.
            const uint64_t v = versions[i].is_number_unsigned() ? versions[i].get<uint64_t>() : 0;
            put8(data, length, static_cast<uint32_t>(16 + 4 * i), v);
            put8(data, length, static_cast<uint32_t>(17 + 4 * i), v >> 8);
        }
    }
    return true;
}

}  // namespace simfw

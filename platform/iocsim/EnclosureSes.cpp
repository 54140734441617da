// SES pages of a topology enclosure, answered by its processor device: the pages the simulated
// firmware's enclosures answer, and the additional element status of its slots when the
// enclosure has "additionalStatus" (optionally "aesSlots", the slot numbers it reports).
#include <string>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Ioc.h"
#include "platform/iocsim/Topology.h"
#include "platform/simfw/SesPages.h"

namespace iocsim {

namespace {

const uint8_t kSupportedPages = 0x00;
const uint8_t kAdditionalStatus = 0x0A;

uint16_t handleOf(const json& o) { return static_cast<uint16_t>(number(o, "handle", 0) & 0xFFFF); }

std::string kindOf(const json& d) {
    return d.contains("kind") && d["kind"].is_string() ? d["kind"].get<std::string>() : "sas";
}

const json& members(const json& adapter, const char* name) {
    static const json empty = json::array();
    if (!adapter.contains("topology") || !adapter["topology"].is_object()) return empty;
    const json& t = adapter["topology"];
    return t.contains(name) && t[name].is_array() ? t[name] : empty;
}

void putBe(std::vector<uint8_t>* p, size_t at, uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) (*p)[at + i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
}

uint64_t addressInSlot(const json& adapter, uint16_t enclosure, uint64_t slot) {
    for (const json& d : members(adapter, "devices")) {
        std::string kind = kindOf(d);
        if (kind == "sep" || kind == "expander") continue;
        if (number(d, "enclosure", 0) == enclosure && number(d, "slot", 0) == slot) return number(d, "sasAddress", 0);
    }
    return 0;
}

// One SAS descriptor per slot, element index present, one phy descriptor with the address.
std::vector<uint8_t> additionalStatus(const json& adapter, const json& e) {
    std::vector<uint64_t> slots;
    if (e.contains("aesSlots") && e["aesSlots"].is_array()) {
        for (const json& s : e["aesSlots"])
            if (s.is_number_integer() && s.get<int64_t>() >= 0) slots.push_back(s.get<uint64_t>());
    } else {
        uint64_t first = number(e, "startSlot", 0);
        for (uint64_t i = 0; i < number(e, "numSlots", 0); ++i) slots.push_back(first + i);
    }
    std::vector<uint8_t> page(8, 0);
    page[0] = kAdditionalStatus;
    uint8_t index = 0;
    for (uint64_t slot : slots) {
        size_t at = page.size();
        page.resize(at + 36, 0);
        page[at] = 0x10 | 0x06;
        page[at + 1] = 34;
        page[at + 3] = index++;
        page[at + 4] = 1;
        page[at + 7] = static_cast<uint8_t>(slot);
        putBe(&page, at + 20, addressInSlot(adapter, handleOf(e), slot), 8);
    }
    putBe(&page, 2, page.size() - 4, 2);
    return page;
}

}  // namespace

bool topologySesPage(const json& adapter, const json& sep, uint8_t pageCode, std::vector<uint8_t>* page) {
    const json* enclosure = nullptr;
    for (const json& e : members(adapter, "enclosures"))
        if (number(e, "sepHandle", 0) == handleOf(sep)) enclosure = &e;
    if (enclosure == nullptr) return false;
    json e = *enclosure;
    if (!e.contains("slots")) e["slots"] = number(e, "numSlots", 0);
    for (const char* member : {"vendor", "product", "revision", "sasAddress"})
        if (!e.contains(member) && sep.contains(member)) e[member] = sep[member];
    bool additional =
        e.contains("additionalStatus") && e["additionalStatus"].is_boolean() && e["additionalStatus"].get<bool>();
    if (additional && pageCode == kAdditionalStatus) {
        *page = additionalStatus(adapter, e);
        return true;
    }
    bool known = false;
    *page = simfw::sesPage(e, pageCode, &known);
    if (known && additional && pageCode == kSupportedPages) {
        page->push_back(kAdditionalStatus);
        putBe(page, 2, page->size() - 4, 2);
    }
    return known;
}

}  // namespace iocsim

// SAS phy and expander pages derived from the topology's parent links.
#include "platform/iocsim/SasLinks.h"

#include <algorithm>
#include <string>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Ioc.h"
#include "platform/iocsim/Topology.h"

namespace iocsim {

namespace {

const uint32_t kPhyPageSize = 32;
const uint32_t kExpanderPage0Size = 60;
const uint32_t kExpanderPage1Size = 44;
// Negotiated rate bytes (logical rate in the upper half, physical in the lower): 12 Gbit/s, and
// the most a SATA drive links at, 6 Gbit/s.
const uint8_t kRateDefault = 0xBB;
const uint8_t kRateSataTop = 0xAA;

// Returns a reference to the adapter's own list, or to one shared empty array when the topology is
// absent or malformed, so callers can loop without checks or copies.
const json& devicesOf(const json& adapter) {
    static const json empty = json::array();
    if (!adapter.contains("topology") || !adapter["topology"].contains("devices")) return empty;
    const json& list = adapter["topology"]["devices"];
    return list.is_array() ? list : empty;
}

// Looked up for every device on every page read: no temporary json or string.
bool isKind(const json& d, const char* name) {
    if (!d.is_object()) return false;
    const auto kind = d.find("kind");
    return kind != d.end() && kind->is_string() && kind->get_ref<const std::string&>() == name;
}
bool isExpander(const json& d) { return isKind(d, "expander"); }

// A member holding one value or an array of them, read in place.
struct OneOrMany {
    // Points into the device's json and owns nothing, so it must not outlive it. Null means the
    // member is absent: size() is then 0, and operator[] may be used only with k below size().
    const json* value;
    size_t size() const { return value == nullptr ? 0 : value->is_array() ? value->size() : 1; }
    const json& operator[](size_t k) const { return value->is_array() ? (*value)[k] : *value; }
};

OneOrMany oneOrMany(const json& d, const char* member) {
    if (!d.is_object()) return {nullptr};
    const auto it = d.find(member);
    return {it != d.end() ? &*it : nullptr};
}
// A device without a handle gets 0, the number that as a parent stands for the adapter itself.
uint16_t handleOf(const json& d) { return static_cast<uint16_t>(number(d, "handle", 0)); }

// The rate a link to d negotiated: the device's "linkRate", else the adapter's, else 12 Gbit/s.
uint8_t rateOf(const json& adapter, const json& d) {
    return linkRateOf(d, static_cast<uint8_t>(number(d, "linkRate", number(adapter, "linkRate", kRateDefault))));
}

// Leaves *own alone when nothing is attached, so callers set it to 0 beforehand.
const json* attachedTo(const json& adapter, uint16_t parent, uint32_t phy, uint8_t* own) {
    SasLink link{};
    const json* d = sasAttached(adapter, parent, phy, &link);
    if (d != nullptr) *own = link.own;
    return d;
}

// Clears the page to its full size first, so fields a caller does not fill read as zero. The
// length at byte 4 counts 4-byte words: 60 bytes are stored as 15.
void head(std::vector<uint8_t>* page, uint32_t size, uint8_t extType, uint8_t number) {
    page->assign(size, 0);
    (*page)[0] = 1;
    (*page)[2] = number;
    (*page)[3] = 0x0F;
    put16(page->data(), 4, static_cast<uint16_t>(size / 4));
    (*page)[6] = extType;
}

// The low half goes first, at the lower offset.
void put64(uint8_t* p, size_t at, uint64_t v) {
    put32(p, at, static_cast<uint32_t>(v));
    put32(p, at + 4, static_cast<uint32_t>(v >> 32));
}

void expanderPage0(const json& e, std::vector<uint8_t>* page) {
    head(page, kExpanderPage0Size, kExtSasExpander, 0);
    uint8_t* p = page->data();
    p[8] = static_cast<uint8_t>(number(e, "port", 0));
    put16(p, 10, static_cast<uint16_t>(number(e, "enclosure", 0)));
    put64(p, 12, number(e, "sasAddress", 0));
    put16(p, 24, handleOf(e));
    put16(p, 26, static_cast<uint16_t>(number(e, "parent", 0)));
    // The default of 12 must match the one in sasLinkPage, or the two expander pages would
    // disagree on the number of phys.
    p[32] = static_cast<uint8_t>(number(e, "numPhys", 12));
}

}  // namespace

namespace {

// Calls visit(link) for each link of d in the order sasLinksOf gives them, until it returns true;
// true when it did.
template <typename Visit>
bool visitSasLinks(const json& d, Visit visit) {
    const uint64_t address = number(d, "sasAddress", 0);
    if (d.contains("parent") && d.contains("phy")) {
        // The two members are paired by index: parent 9, phy [4, 5] and attachedPhy [0, 1] make a
        // wide link from the parent's phys 4 and 5 to the device's phys 0 and 1. Single numbers
        // count as arrays of one.
        const OneOrMany phys = oneOrMany(d, "phy"), owns = oneOrMany(d, "attachedPhy");
        for (size_t k = 0; k < phys.size(); ++k) {
            uint64_t n = 0, o = 0;
            // A phy that is not a number is skipped without shifting the pairs after it. A missing
            // attachedPhy counts as 0.
            if (!simcore::readNumber(phys[k], &n)) continue;
            if (k < owns.size()) simcore::readNumber(owns[k], &o);
            if (visit(SasLink{static_cast<uint16_t>(number(d, "parent", 0)), static_cast<uint32_t>(n),
                              static_cast<uint8_t>(o), address}))
                return true;
        }
    }
    // Further links, as of a device reached over a second path, come after the parent's. Each
    // names its own parent and may carry its own SAS address, else the device's is used.
    if (d.contains("links") && d["links"].is_array())
        for (const json& l : d["links"])
            if (visit(SasLink{static_cast<uint16_t>(number(l, "parent", 0)), static_cast<uint32_t>(number(l, "phy", 0)),
                              static_cast<uint8_t>(number(l, "attachedPhy", 0)), number(l, "sasAddress", address)}))
                return true;
    return false;
}

}  // namespace

std::vector<SasLink> sasLinksOf(const json& d) {
    std::vector<SasLink> links;
    // The visitor returns false each time so that the walk does not stop early.
    visitSasLinks(d, [&links](const SasLink& l) {
        links.push_back(l);
        return false;
    });
    return links;
}

// Asked for every phy of every expander: the links are looked at in place, none gathered.
const json* sasAttached(const json& adapter, uint16_t parent, uint32_t phy, SasLink* link) {
    // The first matching device in topology order wins when two claim the same phy. The pointer
    // returned leads into the adapter's json and holds only while that is not changed.
    for (const json& d : devicesOf(adapter))
        if (visitSasLinks(d, [&](const SasLink& l) {
                // *link is written on a match alone; parent 0 asks for the adapter's own phys.
                if (l.parent != parent || l.phy != phy) return false;
                *link = l;
                return true;
            }))
            return &d;
    return nullptr;
}

uint8_t linkRateOf(const json& d, uint8_t rate) {
    if (!isKind(d, "sata")) return rate;
    // The halves are capped separately, so that a low one is not raised: 0xBB becomes 0xAA, while
    // 0x9B becomes 0x9A.
    const uint8_t logical = std::min<uint8_t>(rate & 0xF0, kRateSataTop & 0xF0);
    const uint8_t physical = std::min<uint8_t>(rate & 0x0F, kRateSataTop & 0x0F);
    return static_cast<uint8_t>(logical | physical);
}

uint8_t sasLinkRate(json& adapter, const json& d, const SasLink& link) {
    // A link straight to the adapter takes the rate of the adapter's phy, so what that phy reports
    // and the device's link agree; behind an expander the rate comes from the topology.
    return link.parent == 0 ? Ioc(adapter).negotiatedRate(link.phy) : rateOf(adapter, d);
}

// Builds the page for an address, or returns false with *page untouched when the address names
// nothing. The parameter number hides the helper of that name, hence the iocsim:: calls.
bool sasLinkPage(const json& adapter, uint8_t extType, uint8_t number, uint32_t address, std::vector<uint8_t>* page) {
    if (extType == kExtSasPhy && number == 0) {
        uint32_t phy = address & 0xFF;
        // This page is addressed by phy number alone, so the top four bits must be 0 and the low
        // byte must be below the adapter's phy count.
        if ((address >> 28) != 0 || phy >= iocsim::number(adapter, "phys", 8)) return false;
        head(page, kPhyPageSize, kExtSasPhy, 0);
        uint8_t own = 0;
        // With nothing attached the page is still valid; its handle and attached phy stay 0.
        if (const json* d = attachedTo(adapter, 0, phy, &own)) {
            put16(page->data(), 12, handleOf(*d));
            (*page)[14] = own;
        }
        return true;
    }
    if (extType != kExtSasExpander || number > 1) return false;
    uint16_t handle = static_cast<uint16_t>(address & 0xFFFF);
    // The top four bits choose the lookup. Page 0 takes form 0, the next expander after a handle,
    // or form 2, exactly that handle; page 1 takes form 1, a handle with a phy. Other combinations
    // find nothing.
    uint32_t form = address >> 28;
    const json* found = nullptr;
    for (const json& d : devicesOf(adapter)) {
        if (!isExpander(d)) continue;
        uint16_t h = handleOf(d);
        if (number == 0 && form == 0) {
            // Picks the lowest handle above the given one whatever the list order, and 0xFFFF
            // starts the walk. With expanders 9 and 32, 0xFFFF gives 9, 9 gives 32, and 32 gives
            // none, which ends the host's enumeration.
            bool after = handle == 0xFFFF || h > handle;
            if (after && (found == nullptr || h < handleOf(*found))) found = &d;
        } else if (h == handle && ((number == 0 && form == 2) || (number == 1 && form == 1))) {
            found = &d;
        }
    }
    if (found == nullptr) return false;
    if (number == 0) {
        expanderPage0(*found, page);
        return true;
    }
    // Address 0x10050009 is form 1, phy 5 of the expander with handle 9.
    uint32_t phy = (address >> 16) & 0xFF;
    uint32_t phys = static_cast<uint32_t>(iocsim::number(*found, "numPhys", 12));
    if (phy >= phys) return false;
    head(page, kExpanderPage1Size, kExtSasExpander, 1);
    uint8_t* p = page->data();
    p[8] = static_cast<uint8_t>(iocsim::number(*found, "port", 0));
    p[12] = static_cast<uint8_t>(phys);
    p[13] = static_cast<uint8_t>(phy);
    put16(p, 28, handle);
    p[32] = static_cast<uint8_t>(phy);
    uint8_t own = 0;
    // Looks downwards first, for a device whose link names this expander and phy as its parent
    // end.
    const json* d = attachedTo(adapter, handle, phy, &own);
    // The expander's own links lead back to its parent.
    const OneOrMany links = oneOrMany(*found, "phy"), owns = oneOrMany(*found, "attachedPhy");
    // Read the other way round: the expander's "attachedPhy" is the phy asked for and its "phy" is
    // the far end. With parent 9, phy [4] and attachedPhy [0], page 1 for phy 0 shows expander 9
    // attached through its phy 4.
    for (size_t k = 0; d == nullptr && found->contains("parent") && k < links.size(); ++k) {
        uint64_t mine = 0, theirs = 0;
        if (k < owns.size()) simcore::readNumber(owns[k], &mine);
        simcore::readNumber(links[k], &theirs);
        if (mine != phy) continue;
        uint16_t parent = static_cast<uint16_t>(iocsim::number(*found, "parent", 0));
        // Parent 0 is the adapter, not an expander in the list, so d stays null and the attached
        // fields stay zero.
        if (parent == 0) break;
        for (const json& e : devicesOf(adapter))
            if (isExpander(e) && handleOf(e) == parent) d = &e;
        own = static_cast<uint8_t>(theirs);
    }
    // Filled only when a device was found; an unconnected phy keeps zero handle, device info and
    // rate. Byte 33 is the phy number on the far side, byte 32 the expander's own.
    if (d != nullptr) {
        put16(p, 18, handleOf(*d));
        put32(p, 24, topologyDeviceInfo(*d));
        p[31] = rateOf(adapter, *d);
        p[33] = own;
    }
    return true;
}

}  // namespace iocsim

// The simulated SAS domain: expanders and their links, and the SMP functions they answer.
// "expanders": [{"sasAddress", "phys", "fanout", "zoning", "smpPorts": [port, ...],
//   "links": [{"phy", "to": address or "controller", "toPhy", "virtual"}],
//   "phyErrors": {"<phy>": [invalid dwords, disparity errors, sync losses, reset problems]}}]
#include "platform/simfw/SasFabric.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/FwStatus.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// Fallback for a profile without "sasAddress", so that links to "controller" still resolve to a
// nonzero address.
const uint64_t kDefaultControllerAddress = 0x500605B00000AB00ull;

// A missing or non-array member yields a shared empty array, so callers can loop without checking.
// The result is a reference into `object`, not a copy.
const json& listOf(const json& object, const char* name) {
    static const json empty = json::array();
    return object.contains(name) && object[name].is_array() ? object[name] : empty;
}

bool isController(const json& link) {
    return link.contains("to") && link["to"].is_string() && text(link, "to") == "controller";
}

// A "controller" link is resolved at each call, so it follows the profile's current address.
uint64_t linkAddress(const json& ctrl, const json& link) {
    return isController(link) ? controllerSasAddress(ctrl) : num(link, "to");
}

// The first link naming the phy wins. A link without "phy" reads as 0xFFFF, which no one-byte phy
// number from a request can match.
const json* linkOf(const json& expander, uint32_t phy) {
    for (const json& link : listOf(expander, "links"))
        if (num(link, "phy", 0xFFFF) == phy) return &link;
    return nullptr;
}

// Big-endian, as SMP frames need: 0x0102 with size 4 is stored as 00 00 01 02. Higher bytes of a
// larger value are dropped, and the caller must keep at + size within `r`.
void putBe(std::vector<uint8_t>& r, size_t at, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) r[at + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

// Cuts the reply to the caller's buffer: 112 bytes into a 64-byte buffer returns 64. `length` must
// not exceed r.size(). The status is OK even for a refused function, since that result travels in
// r[2].
uint32_t finish(DeviceIo& io, const std::vector<uint8_t>& r, uint32_t length) {
    io.returned = std::min<uint32_t>(length, io.length);
    if (io.data != nullptr) std::memcpy(io.data, r.data(), io.returned);
    return VX_STAT_OK;
}

// The count goes into one reply byte, so it is capped; 256 would otherwise wrap to 0 and make
// every phy nonexistent.
uint8_t phyCountOf(const json& expander) {
    uint64_t n = num(expander, "phys", 16);
    return static_cast<uint8_t>(n > 255 ? 255 : n);
}

}  // namespace

uint64_t controllerSasAddress(const json& ctrl) {
    return num(profileOf(ctrl), "sasAddress", kDefaultControllerAddress);
}

const json* findSasExpander(const json& ctrl, uint64_t address) {
    if (address == 0) return nullptr;
    for (const json& e : listOf(ctrl, "expanders"))
        if (num(e, "sasAddress") == address) return &e;
    return nullptr;
}

json* findSasExpander(json& ctrl, uint64_t address) {
    // The cast to const selects the other overload; without it this would call itself forever.
    // Dropping const again is legal because `ctrl` came in non-const.
    return const_cast<json*>(findSasExpander(static_cast<const json&>(ctrl), address));
}

// Expanders are tried first, then the controller, drives and enclosures; the first match decides.
// Type stays 0 for address 0 or an unknown one.
Attached attachedAt(const json& ctrl, uint64_t address) {
    Attached a;
    if (address == 0) return a;
    if (const json* e = findSasExpander(ctrl, address)) {
        a.type = num(*e, "fanout") != 0 ? 3 : 2;
        a.initiators = 0x01;
        a.targets = 0x01;
        return a;
    }
    if (address == controllerSasAddress(ctrl)) {
        a.type = 1;
        a.initiators = 0x07;
        return a;
    }
    for (const json& d : listOf(ctrl, "drives"))
        if (num(d, "sasAddress") == address || num(d, "sasAddress2") == address) {
            a.type = 1;
            if (text(d, "interface") == "SATA") {
                a.targets = 0x02;
                a.sata = true;
            } else {
                a.targets = 0x04;
            }
            return a;
        }
    for (const json& e : listOf(ctrl, "enclosures"))
        if (num(e, "sasAddress") == address) {
            a.type = 1;
            a.targets = 0x04;
            return a;
        }
    return a;
}

// An unknown expander also gives -1, so callers can't tell it from one without such a link.
int expanderPhyToController(const json& ctrl, uint64_t address, uint32_t ctrlPhy) {
    const json* e = findSasExpander(ctrl, address);
    if (e == nullptr) return -1;
    for (const json& link : listOf(*e, "links"))
        if (isController(link) && num(link, "toPhy") == ctrlPhy) return static_cast<int>(num(link, "phy"));
    return -1;
}

uint32_t expanderSmp(const json& ctrl, const json& expander, uint8_t port, DeviceIo& io) {
    if (io.command == nullptr || io.commandLength < 4 || io.command[0] != 0x40) return VX_STAT_SCSI_DONE_WITH_ERROR;
    uint8_t function = io.command[1];
    // In a zoned domain the expander answers its phy error log only through the ports it is zoned to.
    const json& ports = listOf(expander, "smpPorts");
    // An empty list restricts nothing. Otherwise the port must be listed, so 0xFF (none) is
    // refused too unless it appears there.
    if (function == 0x11 && !ports.empty()) {
        bool allowed = false;
        for (const json& p : ports)
            if (p.is_number_unsigned() && p.get<unsigned>() == port) allowed = true;
        if (!allowed) return VX_STAT_DEVICE_NOT_FOUND;
    }
    uint8_t phys = phyCountOf(expander);
    // A request too short to carry byte 9 is taken to ask about phy 0.
    uint8_t phy = io.commandLength > 9 ? io.command[9] : 0;
    std::vector<uint8_t> r(1032, 0);
    r[0] = 0x41;
    r[1] = function;
    if (function == 0x00) {  // REPORT GENERAL
        // Response length in dwords after the 4-byte header: 4 + 16 * 4 = 68, the size returned
        // below.
        r[3] = 0x10;
        r[9] = phys;
        if (num(expander, "zoning") != 0) r[36] = 0x03;  // zoning enabled and supported
        return finish(io, r, 68);
    }
    if (function == 0x10) {  // DISCOVER
        if (phy >= phys) {
            r[2] = 0x10;  // phy does not exist
            return finish(io, r, 8);
        }
        r[3] = 0x1A;
        r[9] = phy;
        putBe(r, 16, num(expander, "sasAddress"), 8);
        // A phy without a link still gets a full reply, with attached type 0 (nothing).
        if (const json* link = linkOf(expander, phy)) {
            uint64_t address = linkAddress(ctrl, *link);
            Attached a = attachedAt(ctrl, address);
            r[12] = static_cast<uint8_t>(a.type << 4);
            r[13] = 0x0B;  // 12 Gb/s
            r[14] = static_cast<uint8_t>((a.initiators & 0x07) << 1);
            // Protocol bits sit one place up, leaving bit 0 for the SATA flag: a SATA drive gives
            // 0x05, a SAS drive 0x08.
            r[15] = static_cast<uint8_t>(((a.targets & 0x07) << 1) | (a.sata ? 0x01 : 0x00));
            putBe(r, 24, address, 8);
            r[32] = static_cast<uint8_t>(num(*link, "toPhy"));
            if (num(*link, "virtual") != 0) r[43] = 0x80;
        }
        return finish(io, r, 112);
    }
    if (function == 0x11) {  // REPORT PHY ERROR LOG
        if (phy >= phys) {
            r[2] = 0x10;
            return finish(io, r, 8);
        }
        r[9] = phy;
        std::string key = std::to_string(phy);
        const json& errors = memberOf(memberOf(expander, "phyErrors"), key.c_str());
        for (size_t i = 0; i < 4; ++i) {
            // Missing, surplus or non-numeric entries can't fail the request: absent counters read
            // as 0 and only the first four are used, at offsets 12, 16, 20 and 24.
            uint64_t v = errors.is_array() && i < errors.size() && errors[i].is_number_unsigned()
                             ? errors[i].get<uint64_t>()
                             : 0;
            putBe(r, 12 + 4 * i, v, 4);
        }
        return finish(io, r, 32);
    }
    r[2] = 0x01;  // unknown SMP function
    return finish(io, r, 4);
}

}  // namespace simfw

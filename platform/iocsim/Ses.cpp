// What a simulated enclosure takes besides its readable SES pages: the threshold page (in, and out
// by SEND DIAGNOSTIC) and the enclosure control page. Element layouts follow the enclosure's own
// configuration page; power-supply states go to its "ses" "types" status words, thresholds to
// "ses" "thresholds" (by "type.index", "type.overall").
#include "platform/iocsim/Ses.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Topology.h"

namespace iocsim {

namespace {

// SCSI diagnostic commands are matched to an enclosure's own device, read against its
// configuration page and turned into changes of the enclosure's JSON object. sesScsiIo finds the
// device by the frame's handle, then the enclosure whose "sepHandle" names it, and fetches pages
// 0x01 and 0x02 through topologySesPage. headersOf makes an ordered type list of the first, which
// the page walks share: one overall element per type, then its individual ones, four bytes apiece
// from offset 8. The second supplies the generation a sent page must match before applyControl or
// applyThresholds may store its contents.
const uint8_t kCheckCondition = 0x02;
const uint8_t kPageStatus = 0x02;
const uint8_t kPageThreshold = 0x05;
const uint8_t kTypePowerSupply = 2;
const uint8_t kTypeTemperature = 4;
const uint32_t kPowerSupplyOn = 0x01000020;
const uint32_t kPowerSupplyOff = 0x01000010;

struct TypeHeader {
    uint8_t type;
    uint8_t count;
};

uint16_t handleOf(const json& o) { return static_cast<uint16_t>(number(o, "handle", 0) & 0xFFFF); }
// CDB and SES page fields have the high byte first, unlike the handle in the request frame.
uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>((p[0] << 8) | p[1]); }

const json* sepOf(const json& adapter, uint16_t handle) {
    if (!adapter.contains("topology") || !adapter["topology"].contains("devices")) return nullptr;
    for (const json& d : adapter["topology"]["devices"])
        if (handleOf(d) == handle && d.contains("kind") && d["kind"] == "sep") return &d;
    return nullptr;
}

// Relies on sepOf having found "topology" first: on a non-const json, operator[] would add a
// missing member instead of failing.
json* enclosureOf(json& adapter, uint16_t sepHandle) {
    if (!adapter["topology"].contains("enclosures")) return nullptr;
    for (json& e : adapter["topology"]["enclosures"])
        if (number(e, "sepHandle", 0) == sepHandle) return &e;
    return nullptr;
}

// The type descriptor headers of the enclosure's configuration page.
std::vector<TypeHeader> headersOf(const std::vector<uint8_t>& config) {
    std::vector<TypeHeader> headers;
    if (config.size() < 12) return headers;
    // Byte 11 is the length of what lies between offset 12 and the headers, and byte 10 their
    // number: with 40 and 3, headers start at 52, 56 and 60. The loop also stops at the end of a
    // short page.
    size_t at = 12u + config[11];
    for (uint32_t i = 0; i < config[10] && at + 4 * i + 4 <= config.size(); ++i)
        headers.push_back({config[at + 4 * i], config[at + 4 * i + 1]});
    return headers;
}

std::string key(uint8_t type, int index) {
    return std::to_string(type) + "." + (index < 0 ? std::string("overall") : std::to_string(index));
}

// A kept word wins over the defaults and is split high byte first: 0x5A501914 gives 90, 80, 25,
// 20. Without one, types other than temperature stay all zero.
void threshold(const json& e, uint8_t type, int index, uint8_t* out) {
    std::memset(out, 0, 4);
    const json* kept = nullptr;
    if (e.contains("ses") && e["ses"].contains("thresholds")) kept = &e["ses"]["thresholds"];
    uint64_t word = 0;
    if (kept != nullptr && kept->contains(key(type, index)) && simcore::readNumber((*kept)[key(type, index)], &word)) {
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(word >> (24 - 8 * i));
        return;
    }
    // High critical 70, high warning 60, low warning 5, low critical 0 degrees, offset by 20.
    static const uint8_t defaults[4] = {90, 80, 25, 20};
    if (type == kTypeTemperature) std::memcpy(out, defaults, 4);
}

// Two types with counts 2 and 3 give 3 + 4 = 7 elements, so a page of 8 + 28 = 36 bytes. Its
// length field holds 32, as it leaves out the first four bytes.
std::vector<uint8_t> thresholdPage(const json& e, const std::vector<TypeHeader>& headers, uint32_t generation) {
    std::vector<uint8_t> p(8, 0);
    p[0] = kPageThreshold;
    for (const TypeHeader& h : headers)
        for (int i = -1; i < h.count; ++i) {
            // Grown before the element's address is taken, since resize can move the buffer.
            p.resize(p.size() + 4);
            threshold(e, h.type, i, &p[p.size() - 4]);
        }
    p[2] = static_cast<uint8_t>((p.size() - 4) >> 8);
    p[3] = static_cast<uint8_t>(p.size() - 4);
    for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<uint8_t>(generation >> (24 - 8 * i));
    return p;
}

// The "ses" "types" list the readable pages take, written out from the configuration when the
// enclosure's types were derived from its counts.
json& typesOf(json& e, const std::vector<TypeHeader>& headers) {
    // A list built here follows the order of the headers, which lets applyControl use its header
    // index t to reach the same type.
    json& ses = e["ses"];
    if (!ses.is_object()) ses = json::object();
    if (!ses.contains("types") || !ses["types"].is_array()) {
        ses["types"] = json::array();
        for (const TypeHeader& h : headers) ses["types"].push_back({{"type", h.type}, {"count", h.count}});
    }
    return ses["types"];
}

// A selected power supply (the overall one: all of them) goes on or off by its request-on bit.
void applyControl(json& e, const std::vector<TypeHeader>& headers, const uint8_t* page, uint32_t length) {
    // The offset moves on for unselected elements too. If the first type has count 1, its elements
    // sit at 8 and 12 and the next type starts at 16.
    uint32_t at = 8;
    for (size_t t = 0; t < headers.size(); ++t) {
        const TypeHeader& h = headers[t];
        for (int i = -1; i < h.count && at + 4 <= length; ++i, at += 4) {
            const uint8_t* c = page + at;
            // Bit 7 of the first byte is the select bit; elements without it are left as they are.
            if ((c[0] & 0x80) == 0 || h.type != kTypePowerSupply) continue;
            json& type = typesOf(e, headers)[t];
            // Missing words are filled in as on, so switching off supply 1 alone leaves supply 0
            // reading as on.
            json& words = type["status"];
            if (!words.is_array()) words = json::array();
            while (words.size() < h.count) words.push_back(kPowerSupplyOn);
            uint32_t word = (c[3] & 0x20) != 0 ? kPowerSupplyOn : kPowerSupplyOff;
            // Index -1 covers 0 to count - 1, any other index just itself. The overall element
            // comes first in the page, so an individual one after it can override it.
            for (int k = i < 0 ? 0 : i; k < (i < 0 ? h.count : i + 1); ++k) words[k] = word;
        }
    }
}

// Every temperature threshold given (not all zero) is kept; a disordered one refuses the page.
bool applyThresholds(json& e, const std::vector<TypeHeader>& headers, const uint8_t* page, uint32_t length) {
    // Changes are gathered in a copy and stored after the whole walk, so a page refused halfway
    // alters nothing. Starting from the kept set preserves thresholds the page does not give.
    json kept = e.contains("ses") && e["ses"].contains("thresholds") ? e["ses"]["thresholds"] : json::object();
    uint32_t at = 8;
    for (const TypeHeader& h : headers) {
        for (int i = -1; i < h.count && at + 4 <= length; ++i, at += 4) {
            const uint8_t* t = page + at;
            if (h.type != kTypeTemperature || (t[0] | t[1] | t[2] | t[3]) == 0) continue;
            // The order is strict: 90, 80, 25, 20 passes, while 90, 90, 25, 20 is refused.
            if (!(t[0] > t[1] && t[1] > t[2] && t[2] > t[3])) return false;
            kept[key(h.type, i)] = (static_cast<uint32_t>(t[0]) << 24) | (t[1] << 16) | (t[2] << 8) | t[3];
        }
    }
    if (!e["ses"].is_object()) e["ses"] = json::object();
    e["ses"]["thresholds"] = kept;
    return true;
}

uint32_t generationOf(const std::vector<uint8_t>& page) {
    if (page.size() < 8) return 0;
    return (be16(&page[4]) << 16) | be16(&page[6]);
}

}  // namespace

bool sesScsiIo(json& adapter, const Exchange& x, bool* changed, uint16_t* status) {
    if (x.frameSize < 80 || x.replySize < 24) return false;
    const uint8_t* cdb = x.frame + 64;
    bool thresholdRead = cdb[0] == 0x1C && (cdb[1] & 1) != 0 && cdb[2] == kPageThreshold;
    // RECEIVE DIAGNOSTIC RESULTS for pages other than the threshold page goes back to the caller
    // as false.
    if (!thresholdRead && cdb[0] != 0x1D) return false;
    uint16_t handle = static_cast<uint16_t>(x.frame[0] | (x.frame[1] << 8));
    const json* sep = sepOf(adapter, handle);
    json* e = sep != nullptr ? enclosureOf(adapter, handle) : nullptr;
    std::vector<uint8_t> config, current;
    // Both pages are fetched before the reply is touched, so returning false leaves the reply
    // buffer clean for the caller to fill.
    if (e == nullptr || !topologySesPage(adapter, *sep, 0x01, &config) ||
        !topologySesPage(adapter, *sep, kPageStatus, &current))
        return false;
    std::vector<TypeHeader> headers = headersOf(config);
    std::memset(x.reply, 0, 32);
    x.reply[3] = x.frame[3];
    *status = kIocSuccess;
    uint32_t length = be16(cdb + 3);
    if (thresholdRead) {
        std::vector<uint8_t> page = thresholdPage(*e, headers, generationOf(current));
        uint32_t n = static_cast<uint32_t>(page.size());
        // Cut to the CDB's allocation length and then to the buffer; the reply reports the number
        // after both cuts.
        if (n > length) n = length;
        if (n > x.dataInSize) n = x.dataInSize;
        if (x.dataIn != nullptr) std::memcpy(x.dataIn, page.data(), n);
        put32(x.reply, 20, n);
        return true;
    }
    // SEND DIAGNOSTIC: a whole page in page format, of the enclosure's current generation.
    const uint8_t* page = x.dataOut;
    // The tests run left to right: the pointer and the 8-byte minimum must hold before the page's
    // own length is read. A 36-byte page has to state 32.
    bool whole = page != nullptr && length >= 8 && length == x.dataOutSize && be16(page + 2) + 4 == length;
    // Bit 0x10 of the CDB is the page-format bit. An outdated generation is refused because the
    // element layout may have changed since the sender read it.
    bool accepted =
        whole && (cdb[1] & 0x10) != 0 && generationOf(std::vector<uint8_t>(page, page + 8)) == generationOf(current);
    if (accepted && page[0] == kPageStatus)
        applyControl(*e, headers, page, length);
    else if (accepted && page[0] == kPageThreshold)
        accepted = applyThresholds(*e, headers, page, length);
    else
        accepted = false;
    // A refused page is a SCSI error and not an IOC one: *status stays success, the reply carries
    // CHECK CONDITION and *changed is not set.
    if (!accepted) {
        x.reply[12] = kCheckCondition;
        return true;
    }
    *changed = true;
    put32(x.reply, 20, length);
    return true;
}

}  // namespace iocsim

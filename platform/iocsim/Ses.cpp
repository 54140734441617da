// SES pages of a simulated enclosure: supported pages, configuration, enclosure status and control,
// threshold in and out, additional element status; element states and thresholds persist in the
// enclosure's "ses" member, slot occupancy and addresses come from the topology's devices.
#include "platform/iocsim/Ses.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"

namespace iocsim {

namespace {

const uint8_t kCheckCondition = 0x02;
const uint8_t kIdentifyBitOfSlotStatus = 0x02;
const uint32_t kSlotIdentify = 0x20000;

enum : uint8_t {
    kTypePowerSupply = 2,
    kTypeCooling = 3,
    kTypeTemperature = 4,
    kTypeAlarm = 6,
    kTypeEsce = 7,
};

struct TypeHeader {
    uint8_t type;
    uint8_t count;
};

uint16_t handleOf(const json& o) { return static_cast<uint16_t>(number(o, "handle", 0) & 0xFFFF); }

void putBe16(std::vector<uint8_t>* p, size_t at, uint32_t v) {
    (*p)[at] = static_cast<uint8_t>(v >> 8);
    (*p)[at + 1] = static_cast<uint8_t>(v);
}
void putBe32(std::vector<uint8_t>* p, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*p)[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }

// The enclosure whose own device has the handle, when it has enclosure services.
json* enclosureOf(json& adapter, uint16_t handle) {
    if (!adapter.contains("topology") || !adapter["topology"].is_object()) return nullptr;
    json& t = adapter["topology"];
    if (!t.contains("enclosures") || !t["enclosures"].is_array()) return nullptr;
    for (json& e : t["enclosures"])
        if (e.is_object() && number(e, "sepHandle", 0) == handle && e.contains("ses") && e["ses"].is_object())
            return &e;
    return nullptr;
}

const json& devices(const json& adapter) {
    static const json empty = json::array();
    const json& t = adapter["topology"];
    return t.contains("devices") && t["devices"].is_array() ? t["devices"] : empty;
}

std::vector<TypeHeader> headersOf(const json& e) {
    const json& s = e["ses"];
    uint8_t slotType = static_cast<uint8_t>(number(s, "slotType", 23));
    return {{slotType, static_cast<uint8_t>(number(e, "numSlots", 0))},
            {kTypePowerSupply, static_cast<uint8_t>(number(s, "powerSupplies", 2))},
            {kTypeCooling, static_cast<uint8_t>(number(s, "fans", 3))},
            {kTypeTemperature, static_cast<uint8_t>(number(s, "tempSensors", 3))},
            {kTypeAlarm, static_cast<uint8_t>(number(s, "alarms", 1))},
            {kTypeEsce, static_cast<uint8_t>(number(s, "electronics", 2))}};
}

std::string key(uint8_t type, int index) {
    return std::to_string(type) + "." + (index < 0 ? std::string("overall") : std::to_string(index));
}

bool hexOf(const json& map, const std::string& k, uint8_t* out4) {
    if (!map.is_object() || !map.contains(k) || !map[k].is_string()) return false;
    const std::string& hex = map[k].get_ref<const std::string&>();
    return hex.size() == 8 && simcore::fromHex(hex, out4, 4);
}

std::string toHex(const uint8_t* p) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 4; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 0x0F];
    }
    return s;
}

// The device in a slot of the enclosure (not the enclosure's own device), or null.
const json* deviceInSlot(const json& adapter, const json& e, uint32_t slot) {
    for (const json& d : devices(adapter)) {
        if (number(d, "enclosure", 0) != handleOf(e) || number(d, "slot", 0xFFFF) != slot) continue;
        if (number(d, "handle", 0) == number(e, "sepHandle", 0)) continue;
        if (d.contains("kind") && d["kind"] == "expander") continue;
        return &d;
    }
    return nullptr;
}

uint32_t slotStatusWord(const json& e, uint32_t slot) {
    if (!e.contains("slotStatus") || !e["slotStatus"].is_object()) return 0;
    return static_cast<uint32_t>(number(e["slotStatus"], std::to_string(slot).c_str(), 0));
}

// The status bytes of an individual element: a stored state, else what the model gives.
void elementStatus(const json& adapter, const json& e, uint8_t type, uint8_t slotType, int index, uint8_t* out) {
    std::memset(out, 0, 4);
    if (hexOf(e["ses"].contains("elements") ? e["ses"]["elements"] : json(), key(type, index), out)) return;
    uint32_t first = static_cast<uint32_t>(number(e, "startSlot", 0));
    if (type == slotType) {
        out[0] = deviceInSlot(adapter, e, first + index) != nullptr ? 0x01 : 0x05;
        if (slotStatusWord(e, first + index) & kSlotIdentify) out[2] = kIdentifyBitOfSlotStatus;
        return;
    }
    out[0] = 0x01;
    if (type == kTypePowerSupply) out[3] = 0x20;
    if (type == kTypeCooling) {
        out[1] = 0x0A;
        out[3] = 0x03;
    }
    if (type == kTypeTemperature) out[2] = 45;  // 25 degrees, offset by 20
}

void threshold(const json& e, uint8_t type, int index, uint8_t* out) {
    std::memset(out, 0, 4);
    if (hexOf(e["ses"].contains("thresholds") ? e["ses"]["thresholds"] : json(), key(type, index), out)) return;
    if (type != kTypeTemperature) return;
    static const uint8_t defaults[4] = {90, 80, 25, 20};
    std::memcpy(out, defaults, 4);
}

void pageHead(std::vector<uint8_t>* p, uint8_t code, const json& e) {
    (*p)[0] = code;
    putBe16(p, 2, static_cast<uint32_t>(p->size() - 4));
    putBe32(p, 4, static_cast<uint32_t>(number(e["ses"], "generation", 0)));
}

// An element page: one 4-byte overall element and the individual elements per type header.
template <typename Fill>
std::vector<uint8_t> elementPage(const std::vector<TypeHeader>& headers, uint8_t code, const json& e, Fill fill) {
    size_t size = 8;
    for (const TypeHeader& h : headers) size += 4 * (1 + h.count);
    std::vector<uint8_t> p(size, 0);
    size_t at = 8;
    for (const TypeHeader& h : headers)
        for (int i = -1; i < h.count; ++i, at += 4) fill(h.type, i, &p[at]);
    pageHead(&p, code, e);
    return p;
}

std::vector<uint8_t> configPage(const json& adapter, const json& e, const std::vector<TypeHeader>& headers) {
    const json* own = nullptr;
    for (const json& d : devices(adapter))
        if (number(d, "handle", 0) == number(e, "sepHandle", 0)) own = &d;
    std::vector<uint8_t> p(8 + 40 + 4 * headers.size(), 0);
    p[10] = static_cast<uint8_t>(headers.size());
    p[11] = 36;
    uint64_t id = number(e, "logicalId", 0);
    for (int i = 0; i < 8; ++i) p[12 + i] = static_cast<uint8_t>(id >> (56 - 8 * i));
    auto text = [&](const char* member, const char* fallback, size_t at, size_t width) {
        std::string s = own != nullptr && own->contains(member) && (*own)[member].is_string()
                            ? (*own)[member].get<std::string>()
                            : fallback;
        for (size_t i = 0; i < width; ++i) p[at + i] = static_cast<uint8_t>(i < s.size() ? s[i] : ' ');
    };
    text("vendor", "SIMVEND", 20, 8);
    text("product", "SIMDISK", 28, 16);
    text("revision", "0001", 44, 4);
    for (size_t i = 0; i < headers.size(); ++i) {
        p[48 + 4 * i] = headers[i].type;
        p[49 + 4 * i] = headers[i].count;
    }
    pageHead(&p, 0x01, e);
    return p;
}

// One SAS descriptor per slot: element index present, slot number, the occupant's address.
std::vector<uint8_t> additionalPage(const json& adapter, const json& e, const std::vector<TypeHeader>& headers) {
    const uint32_t descriptor = 36;
    std::vector<uint8_t> p(8 + descriptor * headers[0].count, 0);
    uint32_t first = static_cast<uint32_t>(number(e, "startSlot", 0));
    for (uint32_t i = 0; i < headers[0].count; ++i) {
        size_t at = 8 + descriptor * i;
        p[at] = 0x16;
        p[at + 1] = static_cast<uint8_t>(descriptor - 2);
        p[at + 3] = static_cast<uint8_t>(i);
        p[at + 4] = 1;
        p[at + 7] = static_cast<uint8_t>(first + i);
        const json* d = deviceInSlot(adapter, e, first + i);
        uint64_t address = d != nullptr ? number(*d, "sasAddress", 0) : 0;
        for (int b = 0; b < 8; ++b) p[at + 20 + b] = static_cast<uint8_t>(address >> (56 - 8 * b));
    }
    pageHead(&p, 0x0A, e);
    return p;
}

bool supportsAdditional(const json& e) { return number(e["ses"], "additionalStatus", 1) != 0; }

bool readPage(json& adapter, const json& e, uint8_t code, std::vector<uint8_t>* page) {
    std::vector<TypeHeader> headers = headersOf(e);
    uint8_t slotType = headers[0].type;
    switch (code) {
        case 0x00: {
            std::vector<uint8_t> codes = {0x00, 0x01, 0x02, 0x05};
            if (supportsAdditional(e)) codes.push_back(0x0A);
            page->assign(4 + codes.size(), 0);
            std::memcpy(page->data() + 4, codes.data(), codes.size());
            putBe16(page, 2, static_cast<uint32_t>(codes.size()));
            return true;
        }
        case 0x01:
            *page = configPage(adapter, e, headers);
            return true;
        case 0x02: {
            uint8_t worst = 0;
            *page = elementPage(headers, 0x02, e, [&](uint8_t type, int i, uint8_t* out) {
                if (i >= 0) elementStatus(adapter, e, type, slotType, i, out);
                uint8_t code4 = out[0] & 0x0F;
                if (code4 == 4) worst |= 0x01;
                if (code4 == 2) worst |= 0x02;
                if (code4 == 3) worst |= 0x04;
            });
            (*page)[1] = worst;
            return true;
        }
        case 0x05:
            *page =
                elementPage(headers, 0x05, e, [&](uint8_t type, int i, uint8_t* out) { threshold(e, type, i, out); });
            return true;
        case 0x0A:
            if (!supportsAdditional(e)) return false;
            *page = additionalPage(adapter, e, headers);
            return true;
        default:
            return false;
    }
}

// A control page: a selected power supply (or the overall one, for all) is switched on or off by
// its request-on bit.
void applyControl(json& e, const uint8_t* page, uint32_t length) {
    std::vector<TypeHeader> headers = headersOf(e);
    json& elements = e["ses"]["elements"];
    if (!elements.is_object()) elements = json::object();
    uint32_t at = 8;
    for (const TypeHeader& h : headers) {
        for (int i = -1; i < h.count && at + 4 <= length; ++i, at += 4) {
            const uint8_t* c = page + at;
            if ((c[0] & 0x80) == 0 || h.type != kTypePowerSupply) continue;
            uint8_t status[4] = {0x01, 0, 0, static_cast<uint8_t>((c[3] & 0x20) ? 0x20 : 0x10)};
            for (int k = (i < 0 ? 0 : i); k < (i < 0 ? h.count : i + 1); ++k) elements[key(h.type, k)] = toHex(status);
        }
    }
}

// A threshold page: every temperature threshold given (non-zero) is kept.
bool applyThresholds(json& e, const uint8_t* page, uint32_t length) {
    std::vector<TypeHeader> headers = headersOf(e);
    json& kept = e["ses"]["thresholds"];
    if (!kept.is_object()) kept = json::object();
    uint32_t at = 8;
    for (const TypeHeader& h : headers) {
        for (int i = -1; i < h.count && at + 4 <= length; ++i, at += 4) {
            const uint8_t* t = page + at;
            if (h.type != kTypeTemperature || (t[0] | t[1] | t[2] | t[3]) == 0) continue;
            // High critical above high warning, low warning above low critical.
            if (!(t[0] > t[1] && t[2] > t[3])) return false;
            kept[key(h.type, i)] = toHex(t);
        }
    }
    return true;
}

uint16_t checkCondition(uint8_t* reply) {
    reply[12] = kCheckCondition;
    return kIocSuccess;
}

}  // namespace

bool sesScsiIo(json& adapter, const Exchange& x, bool* changed, uint16_t* status) {
    if (x.frameSize < 80 || x.replySize < 24) return false;
    const uint8_t* cdb = x.frame + 64;
    if (cdb[0] != 0x1C && cdb[0] != 0x1D) return false;
    uint16_t handle = static_cast<uint16_t>(x.frame[0] | (x.frame[1] << 8));
    json* e = enclosureOf(adapter, handle);
    if (e == nullptr) return false;
    std::memset(x.reply, 0, 32);
    x.reply[3] = x.frame[3];
    *status = kIocSuccess;
    uint32_t length = be16(cdb + 3);
    if (cdb[0] == 0x1C) {
        std::vector<uint8_t> page;
        if ((cdb[1] & 0x01) == 0 || !readPage(adapter, *e, cdb[2], &page)) {
            *status = checkCondition(x.reply);
            return true;
        }
        uint32_t n = static_cast<uint32_t>(page.size());
        if (n > length) n = length;
        if (n > x.dataInSize) n = x.dataInSize;
        if (x.dataIn != nullptr) std::memcpy(x.dataIn, page.data(), n);
        put32(x.reply, 20, n);
        return true;
    }
    // SEND DIAGNOSTIC: a page in page format, whole, of the current generation.
    const uint8_t* page = x.dataOut;
    bool whole = page != nullptr && length >= 8 && length == x.dataOutSize && be16(page + 2) + 4 == length;
    bool current = whole && be32(page + 4) == number((*e)["ses"], "generation", 0);
    if ((cdb[1] & 0x10) == 0 || !current || (page[0] != 0x02 && page[0] != 0x05)) {
        *status = checkCondition(x.reply);
        return true;
    }
    if (page[0] == 0x02) {
        applyControl(*e, page, length);
    } else if (!applyThresholds(*e, page, length)) {
        *status = checkCondition(x.reply);
        return true;
    }
    *changed = true;
    put32(x.reply, 20, length);
    return true;
}

}  // namespace iocsim

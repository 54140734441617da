// The IR3 personality's RAID engine: volumes, their members and states, hot spares and progress
// kept in the adapter's "raid" object; the RAID pages are generated from it and RAID actions
// change it the way the adapter's firmware would, refusing what it would refuse.
#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Ioc.h"

namespace iocsim {

namespace {

const uint8_t kRaidVolume = 0x08;
const uint8_t kRaidPhysDisk = 0x0A;
const uint8_t kExtended = 0x0F;
const uint8_t kExtRaidConfig = 22;
const uint32_t kActive = 0x20000000;
const uint32_t kByNumber = 0x10000000;
const uint16_t kIocInvalidState = 0x0008;
const uint16_t kFieldRefused = kIocInvalidField;
const uint32_t kInactiveFlag = 0x04;
const uint32_t kResyncFlag = 0x00010000;
const uint32_t kCcFlag = 0x00080000;
const uint8_t kDiskOnline = 3, kDiskOffline = 2, kDiskHotSpare = 4, kDiskOptimal = 7, kDiskRebuilding = 6;
const uint8_t kVolOptimal = 5, kVolDegraded = 4, kVolFailed = 1;

enum : uint8_t {
    kActIndicator = 0x01,
    kActDeleteVolume = 0x03,
    kActDiskOffline = 0x0A,
    kActDiskOnline = 0x0B,
    kActActivateVolume = 0x11,
    kActWriteCache = 0x17,
    kActVolumeName = 0x18,
    kActCreateHotSpare = 0x1D,
    kActDeleteHotSpare = 0x1E,
    kActStartFunction = 0x21,
    kActStopFunction = 0x22,
    kActCompatibility = 0x23,
};

void put64(uint8_t* p, size_t at, uint64_t v) {
    put32(p, at, static_cast<uint32_t>(v));
    put32(p, at + 4, static_cast<uint32_t>(v >> 32));
}

bool isArray(const json& o, const char* member) { return o.contains(member) && o[member].is_array(); }

json* raidOf(json& adapter) {
    if (number(adapter, "type", 7) != 6 || !adapter.contains("raid") || !adapter["raid"].is_object()) return nullptr;
    json& r = adapter["raid"];
    if (!isArray(r, "volumes")) r["volumes"] = json::array();
    if (!isArray(r, "disks")) r["disks"] = json::array();
    return &r;
}

json* volumeByHandle(json& raid, uint16_t handle) {
    for (json& v : raid["volumes"])
        if (number(v, "handle", 0) == handle) return &v;
    return nullptr;
}

json* diskByNumber(json& raid, uint8_t n) {
    for (json& d : raid["disks"])
        if (number(d, "number", 0xFFFF) == n) return &d;
    return nullptr;
}

json* diskByHandle(json& raid, uint16_t handle) {
    for (json& d : raid["disks"])
        if (number(d, "handle", 0) == handle) return &d;
    return nullptr;
}

bool isSpare(const json& d) { return number(d, "state", 0) == kDiskHotSpare; }
bool active(const json& v) { return (number(v, "flags", 1) & kInactiveFlag) == 0; }

std::vector<uint8_t> members(const json& v) {
    std::vector<uint8_t> m;
    if (isArray(v, "members"))
        for (const json& n : v["members"])
            if (n.is_number_unsigned() && m.size() < 32) m.push_back(n.get<uint8_t>());
    return m;
}

void pageHead(std::vector<uint8_t>* page, uint8_t type, uint8_t number) {
    uint8_t* p = page->data();
    p[1] = static_cast<uint8_t>(page->size() / 4);
    p[2] = number;
    p[3] = type;
}

// The volume state that follows from its members' states.
void settleVolume(json& raid, json& v) {
    uint32_t good = 0, total = 0;
    bool rebuilding = false;
    for (uint8_t n : members(v)) {
        ++total;
        json* d = diskByNumber(raid, n);
        uint64_t s = d != nullptr ? number(*d, "state", kDiskOffline) : kDiskOffline;
        if (s == kDiskOnline || s == kDiskOptimal) ++good;
        if (s == kDiskRebuilding) rebuilding = true;
    }
    const bool mirrored = number(v, "type", 0) != 0;
    uint8_t state = good == total ? kVolOptimal : (mirrored && good > 0 ? kVolDegraded : kVolFailed);
    v["state"] = state;
    uint64_t flags = number(v, "flags", 1);
    v["flags"] = rebuilding ? (flags | kResyncFlag) : (flags & ~static_cast<uint64_t>(kResyncFlag));
}

uint64_t activeConfig(const json& raid) { return number(raid, "configNum", 1); }
uint64_t configOf(const json& raid, const json& element) { return number(element, "config", activeConfig(raid)); }

// RAID configuration page 0 of one configuration: the active one holds the active volumes, a
// foreign one (flagged) the volumes and spares that came with its drives.
std::vector<uint8_t> configPage(json& raid, uint64_t config) {
    const bool foreign = config != activeConfig(raid);
    std::vector<uint8_t> elements;
    uint8_t volumes = 0, spares = 0, disks = 0;
    for (json& v : raid["volumes"]) {
        if (configOf(raid, v) != config || (!foreign && !active(v))) continue;
        uint8_t e[8] = {0};
        put16(e, 2, static_cast<uint16_t>(number(v, "handle", 0)));
        elements.insert(elements.end(), e, e + 8);
        ++volumes;
        disks = static_cast<uint8_t>(disks + members(v).size());
    }
    for (json& d : raid["disks"]) {
        if (!isSpare(d) || configOf(raid, d) != config) continue;
        uint8_t e[8] = {0};
        put16(e, 0, 2);
        e[4] = 1;
        e[5] = static_cast<uint8_t>(number(d, "number", 0));
        put16(e, 6, static_cast<uint16_t>(number(d, "handle", 0)));
        elements.insert(elements.end(), e, e + 8);
        ++spares;
    }
    std::vector<uint8_t> page(48 + elements.size(), 0);
    uint8_t* p = page.data();
    p[3] = kExtended;
    p[6] = kExtRaidConfig;
    put16(p, 4, static_cast<uint16_t>(page.size() / 4));
    p[8] = spares;
    p[9] = disks;
    p[10] = volumes;
    p[11] = static_cast<uint8_t>(config);
    put32(p, 12, foreign ? 1 : 0);
    p[44] = static_cast<uint8_t>(elements.size() / 8);
    if (!elements.empty()) std::memcpy(p + 48, elements.data(), elements.size());
    return page;
}

// The configuration after `previous` in number order (255 asks for the first); false at the end.
bool nextConfig(json& raid, uint32_t previous, uint64_t* config) {
    uint64_t best = 256;
    auto consider = [&](uint64_t n) {
        if ((previous == 255 || n > previous) && n < best) best = n;
    };
    consider(activeConfig(raid));
    for (json& v : raid["volumes"]) consider(configOf(raid, v));
    for (json& d : raid["disks"]) consider(configOf(raid, d));
    if (best > 254) return false;
    *config = best;
    return true;
}

// The volume with the smallest handle above `previous` (0xFFFF asks for the first).
json* nextVolume(json& raid, uint32_t previous) {
    json* best = nullptr;
    for (json& v : raid["volumes"]) {
        const uint64_t h = number(v, "handle", 0);
        if ((previous == 0xFFFF || h > previous) && (best == nullptr || h < number(*best, "handle", 0))) best = &v;
    }
    return best;
}

std::vector<uint8_t> volumePage0(json& v) {
    std::vector<uint8_t> m = members(v);
    std::vector<uint8_t> page(40 + 4 * (m.empty() ? 1 : m.size()), 0);
    pageHead(&page, kRaidVolume, 0);
    uint8_t* p = page.data();
    put16(p, 4, static_cast<uint16_t>(number(v, "handle", 0)));
    p[6] = static_cast<uint8_t>(number(v, "state", kVolOptimal));
    p[7] = static_cast<uint8_t>(number(v, "type", 2));
    put32(p, 8, static_cast<uint32_t>(number(v, "flags", 1)));
    put16(p, 12, static_cast<uint16_t>(number(v, "settings", 0)));
    put64(p, 16, number(v, "maxLba", 0));
    put16(p, 28, static_cast<uint16_t>(number(v, "blockSize", 512)));
    p[36] = static_cast<uint8_t>(m.size());
    p[39] = static_cast<uint8_t>(number(v, "inactiveStatus", 0));
    for (size_t i = 0; i < m.size(); ++i) p[40 + 4 * i + 2] = m[i];
    return page;
}

std::vector<uint8_t> volumePage1(json& v) {
    std::vector<uint8_t> page(64, 0);
    pageHead(&page, kRaidVolume, 1);
    uint8_t* p = page.data();
    put16(p, 4, static_cast<uint16_t>(number(v, "handle", 0)));
    std::string name = v.contains("name") && v["name"].is_string() ? v["name"].get<std::string>() : "";
    std::memcpy(p + 32, name.data(), name.size() < 16 ? name.size() : 16);
    uint64_t wwid = number(v, "wwid", 0);
    for (int i = 0; i < 8; ++i) p[48 + i] = static_cast<uint8_t>(wwid >> (8 * (7 - i)));
    return page;
}

std::vector<uint8_t> physDiskPage0(const json& adapter, json& d) {
    const uint16_t handle = static_cast<uint16_t>(number(d, "handle", 0xFFFF));
    std::vector<uint8_t> page;
    if (!ir3PhysDiskPage(adapter, kActive | handle, &page)) {
        page.assign(120, 0);
        pageHead(&page, kRaidPhysDisk, 0);
        put16(page.data(), 4, handle);
    }
    uint8_t* p = page.data();
    p[7] = static_cast<uint8_t>(number(d, "number", 0));
    p[10] = isSpare(d) ? 1 : 0;
    p[80] = static_cast<uint8_t>(number(d, "state", kDiskOptimal));
    p[81] = static_cast<uint8_t>(number(d, "offlineReason", 0));
    put32(p, 84, static_cast<uint32_t>(number(d, "statusFlags", 0)));
    return page;
}

std::vector<uint8_t> physDiskPage1(json& d) {
    std::vector<uint8_t> page(36, 0);
    pageHead(&page, kRaidPhysDisk, 1);
    uint8_t* p = page.data();
    p[4] = 1;
    p[32] = static_cast<uint8_t>(number(d, "slot", 0));
    return page;
}

bool topologyDrive(const json& adapter, uint16_t handle) {
    if (!adapter.contains("topology") || !adapter["topology"].is_object()) return false;
    const json& t = adapter["topology"];
    if (!isArray(t, "devices")) return false;
    for (const json& dev : t["devices"])
        if (number(dev, "handle", 0) == handle && dev.value("kind", "") != "sep") return true;
    return false;
}

// A drive's answer to the compatibility check: word 1 bit 4 for 4K sectors, word 2 its
// protection-information bits (0 supported, 1 enabled).
void driveCompatibility(const json& adapter, uint16_t handle, uint8_t* data) {
    for (const json& dev : adapter["topology"]["devices"]) {
        if (number(dev, "handle", 0) != handle) continue;
        put32(data, 4, number(dev, "blockSize", 512) == 4096 ? 0x10 : 0);
        put32(data, 8, static_cast<uint32_t>(number(dev, "pi", 0) & 3));
    }
}

bool inAnyVolume(json& raid, uint8_t n) {
    for (json& v : raid["volumes"])
        for (uint8_t m : members(v))
            if (m == n) return true;
    return false;
}

uint8_t freeDiskNumber(json& raid) {
    for (uint32_t n = 0; n < 255; ++n)
        if (diskByNumber(raid, static_cast<uint8_t>(n)) == nullptr) return static_cast<uint8_t>(n);
    return 255;
}

uint16_t indicator(json& v, uint8_t* data) {
    if (!v.contains("progress") || !v["progress"].is_object()) return kIocSuccess;
    const json& g = v["progress"];
    put64(data, 0, number(g, "total", 0));
    put64(data, 8, number(g, "remaining", 0));
    put32(data, 16, static_cast<uint32_t>(number(g, "flags", 0)));
    put32(data, 20, static_cast<uint32_t>(number(g, "elapsed", 0)));
    return kIocSuccess;
}

}  // namespace

bool ir3RaidPage(json& adapter, uint8_t type, uint8_t extType, uint8_t number, uint32_t address,
                 std::vector<uint8_t>* page) {
    json* raid = raidOf(adapter);
    if (raid == nullptr) return false;
    const uint32_t form = address & 0xF0000000u;
    if (type == kExtended && extType == kExtRaidConfig && number == 0) {
        uint64_t config = 0;
        if (address == kActive) {
            config = activeConfig(*raid);
        } else if (form == kByNumber) {
            config = address & 0xFF;
        } else if (form != 0 || !nextConfig(*raid, address & 0xFF, &config)) {
            return false;
        }
        *page = configPage(*raid, config);
        return true;
    }
    if (type == kRaidVolume && (form == kByNumber || form == 0) && number <= 1) {
        json* v = form == 0 ? nextVolume(*raid, address & 0xFFFF)
                            : volumeByHandle(*raid, static_cast<uint16_t>(address & 0xFFFF));
        if (v == nullptr) return false;
        *page = number == 0 ? volumePage0(*v) : volumePage1(*v);
        return true;
    }
    if (type == kRaidPhysDisk && number <= 1 && (form == kByNumber || form == kActive)) {
        json* d = form == kByNumber ? diskByNumber(*raid, static_cast<uint8_t>(address & 0xFF))
                                    : diskByHandle(*raid, static_cast<uint16_t>(address & 0xFFFF));
        if (d == nullptr) return false;
        *page = number == 0 ? physDiskPage0(adapter, *d) : physDiskPage1(*d);
        return true;
    }
    return false;
}

bool ir3RaidAction(json& adapter, const Exchange& x, bool* changed, uint16_t* status) {
    json* raid = raidOf(adapter);
    if (raid == nullptr) return false;
    if (x.frameSize < 20) {
        *status = kIocInvalidField;
        return true;
    }
    const uint8_t action = x.frame[0];
    const uint16_t handle = static_cast<uint16_t>(x.frame[4] | (x.frame[5] << 8));
    const uint8_t diskNumber = x.frame[6];
    const uint32_t word = get32(x.frame, 16);
    uint8_t data[24] = {0};
    std::memset(x.reply, 0, x.replySize < 44 ? x.replySize : 44);
    x.reply[0] = action;
    x.reply[3] = x.frame[3];
    json* v = volumeByHandle(*raid, handle);
    uint16_t s = kIocSuccess;
    switch (action) {
        case kActIndicator:
            s = v == nullptr ? kFieldRefused : indicator(*v, data);
            break;
        case kActDeleteVolume: {
            if (v == nullptr) {
                s = kIocInvalidField;
                break;
            }
            json kept = json::array();
            for (json& other : (*raid)["volumes"])
                if (&other != v) kept.push_back(other);
            std::vector<uint8_t> freed = members(*v);
            (*raid)["volumes"] = kept;
            json disks = json::array();
            for (json& d : (*raid)["disks"]) {
                uint8_t n = static_cast<uint8_t>(number(d, "number", 0));
                bool gone = false;
                for (uint8_t m : freed) gone = gone || m == n;
                if (!gone || inAnyVolume(*raid, n)) disks.push_back(d);
            }
            (*raid)["disks"] = disks;
            *changed = true;
            break;
        }
        case kActDiskOffline:
        case kActDiskOnline: {
            json* d = diskByNumber(*raid, diskNumber);
            bool member = false;
            if (v != nullptr)
                for (uint8_t m : members(*v)) member = member || m == diskNumber;
            if (v == nullptr || d == nullptr || !member) {
                s = kIocInvalidField;
                break;
            }
            uint64_t state = number(*d, "state", kDiskOptimal);
            if (action == kActDiskOffline) {
                if (state == kDiskOffline) {
                    s = kIocInvalidState;
                    break;
                }
                (*d)["state"] = kDiskOffline;
                (*d)["offlineReason"] = 6;
            } else {
                if (state != kDiskOffline) {
                    s = kIocInvalidState;
                    break;
                }
                // A mirrored volume rebuilds the drive; a striped one has nothing to rebuild from.
                (*d)["state"] = number(*v, "type", 0) != 0 ? kDiskRebuilding : kDiskOptimal;
                (*d)["offlineReason"] = 0;
            }
            settleVolume(*raid, *v);
            *changed = true;
            break;
        }
        case kActActivateVolume:
            if (v == nullptr || active(*v)) {
                s = v == nullptr ? kFieldRefused : kIocInvalidState;
                break;
            }
            (*v)["flags"] = number(*v, "flags", 0) & ~static_cast<uint64_t>(kInactiveFlag);
            (*v)["config"] = activeConfig(*raid);
            (*v)["inactiveStatus"] = 0;
            *changed = true;
            break;
        case kActWriteCache:
            if (v == nullptr || (word != 1 && word != 2)) {
                s = kIocInvalidField;
                break;
            }
            (*v)["settings"] = (number(*v, "settings", 0) & ~3ull) | word;
            *changed = true;
            break;
        case kActVolumeName: {
            if (v == nullptr || x.dataOut == nullptr || x.dataOutSize > 16) {
                s = kIocInvalidField;
                break;
            }
            (*v)["name"] = std::string(reinterpret_cast<const char*>(x.dataOut), x.dataOutSize);
            *changed = true;
            break;
        }
        case kActCreateHotSpare: {
            const uint16_t drive = static_cast<uint16_t>(word >> 16);
            json* d = diskByHandle(*raid, drive);
            if (!topologyDrive(adapter, drive) || (d != nullptr)) {
                s = d != nullptr ? kIocInvalidState : kFieldRefused;
                break;
            }
            uint8_t n = freeDiskNumber(*raid);
            if (n == 255) {
                s = kIocInvalidState;
                break;
            }
            (*raid)["disks"].push_back({{"number", n}, {"handle", drive}, {"state", kDiskHotSpare}});
            *changed = true;
            break;
        }
        case kActDeleteHotSpare: {
            json* d = diskByNumber(*raid, diskNumber);
            if (d == nullptr || !isSpare(*d)) {
                s = d == nullptr ? kFieldRefused : kIocInvalidState;
                break;
            }
            json disks = json::array();
            for (json& other : (*raid)["disks"])
                if (&other != d) disks.push_back(other);
            (*raid)["disks"] = disks;
            *changed = true;
            break;
        }
        case kActStartFunction:
        case kActStopFunction: {
            if (v == nullptr || (word != 1 && word != 2)) {
                s = kIocInvalidField;
                break;
            }
            uint64_t flags = number(*v, "flags", 1);
            if (word == 2 && action == kActStartFunction &&
                (number(*v, "state", 0) != kVolOptimal || number(*v, "type", 0) == 0 || (flags & kCcFlag) != 0)) {
                s = kIocInvalidState;
                break;
            }
            if (word == 2)
                (*v)["flags"] = action == kActStartFunction ? flags | kCcFlag : flags & ~static_cast<uint64_t>(kCcFlag);
            *changed = true;
            break;
        }
        case kActCompatibility:
            if (v == nullptr && topologyDrive(adapter, handle)) {
                driveCompatibility(adapter, handle, data);
                break;
            }
            if (v == nullptr) s = kIocInvalidField;
            put32(data, 8, static_cast<uint32_t>(number(adapter["raid"], "piAttributes", 0)));
            break;
        default:
            s = kIocInvalidFunction;
            break;
    }
    if (s == kIocSuccess && x.replySize >= 44) std::memcpy(x.reply + 20, data, sizeof(data));
    *status = s;
    return true;
}

}  // namespace iocsim

// The IR3 personality's RAID engine: volumes, their members and states, hot spares and progress
// kept in the adapter's "raid" object; the RAID pages are generated from it and RAID actions
// change it the way the adapter's firmware would, refusing what it would refuse.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Ioc.h"

namespace iocsim {

namespace {

// Byte 3 of a page header holds one of these types. With kExtended there, configPage puts the real
// type in byte 6 and a 16-bit length at byte 4.
const uint8_t kRaidVolume = 0x08;
const uint8_t kRaidPhysDisk = 0x0A;
const uint8_t kExtended = 0x0F;
const uint8_t kExtRaidConfig = 22;
// The top four bits of a page address choose how the rest is read. This form means the active
// configuration for the configuration page, and a lookup by device handle for a physical disk
// page, where ir3PhysDiskPage expects the same form.
const uint32_t kActive = 0x20000000;
const uint32_t kByNumber = 0x10000000;
const uint16_t kIocInvalidState = 0x0008;
// Typed as uint16_t so that a conditional expression pairing it with another uint16_t status keeps
// that type.
const uint16_t kFieldRefused = kIocInvalidField;
const uint32_t kInactiveFlag = 0x04;
const uint32_t kResyncFlag = 0x00010000;
const uint32_t kCcFlag = 0x00080000;
// Online and optimal both count as healthy in settleVolume; offline, rebuilding and hot spare do
// not.
const uint8_t kDiskOnline = 3, kDiskOffline = 2, kDiskHotSpare = 4, kDiskOptimal = 7, kDiskRebuilding = 6;
const uint8_t kVolOptimal = 5, kVolDegraded = 4, kVolFailed = 1;
// These limits fix the page sizes: 48 + 8 * 64 = 560 bytes for the configuration page and 40 + 4 *
// 32 = 168 bytes for volume page 0.
const size_t kMaxElements = 64, kMaxMembers = 32;

// Action codes, taken from byte 0 of the request frame and echoed in byte 0 of the reply.
enum : uint8_t {
    kActIndicator = 0x01,
    kActCreateVolume = 0x02,
    kActDeleteVolume = 0x03,
    kActDiskOffline = 0x0A,
    kActDiskOnline = 0x0B,
    kActActivateVolume = 0x11,
    kActWriteCache = 0x17,
    kActVolumeName = 0x18,
    kActSetFunctionRate = 0x19,
    kActCreateHotSpare = 0x1D,
    kActDeleteHotSpare = 0x1E,
    kActStartFunction = 0x21,
    kActStopFunction = 0x22,
    kActCompatibility = 0x23,
    kActDeviceFwUpdateMode = 0x15,
};

// The low word goes first, so 0x100000002 puts 2 at `at` and 1 at `at + 4`. The caller provides
// the eight bytes of room.
void put64(uint8_t* p, size_t at, uint64_t v) {
    put32(p, at, static_cast<uint32_t>(v));
    put32(p, at + 4, static_cast<uint32_t>(v >> 32));
}

bool isArray(const json& o, const char* member) { return o.contains(member) && o[member].is_array(); }

// Both public functions start here. Missing lists are created on the way, so the helpers can loop
// over "volumes" and "disks" without checking. The pointer leads into the adapter's own object, so
// changes made through it stay.
json* raidOf(json& adapter) {
    if (number(adapter, "type", 7) != 6 || !adapter.contains("raid") || !adapter["raid"].is_object()) return nullptr;
    json& r = adapter["raid"];
    if (!isArray(r, "volumes")) r["volumes"] = json::array();
    if (!isArray(r, "disks")) r["disks"] = json::array();
    return &r;
}

// The result points into the "volumes" array and goes stale once that array is replaced or grows.
json* volumeByHandle(json& raid, uint16_t handle) {
    for (json& v : raid["volumes"])
        if (number(v, "handle", 0) == handle) return &v;
    return nullptr;
}

// An entry without a number reads as 0xFFFF, which no 8-bit number equals, so it is not found
// here.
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
// A volume without flags reads as 1, which leaves the inactive bit clear, so it counts as active.
bool active(const json& v) { return (number(v, "flags", 1) & kInactiveFlag) == 0; }

// Skips entries that are not unsigned numbers and stops at 32, which is what lets volumePage0
// write each returned member without a bounds check.
std::vector<uint8_t> members(const json& v) {
    std::vector<uint8_t> m;
    if (isArray(v, "members"))
        for (const json& n : v["members"])
            if (n.is_number_unsigned() && m.size() < kMaxMembers) m.push_back(n.get<uint8_t>());
    return m;
}

// The length in byte 1 counts 4-byte words, so the page must already have its final size: 168
// bytes give 42. One byte limits this header to pages of at most 1020 bytes.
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
        // A member number with no disk entry counts as offline, so a lost entry degrades or fails
        // the volume.
        uint64_t s = d != nullptr ? number(*d, "state", kDiskOffline) : kDiskOffline;
        if (s == kDiskOnline || s == kDiskOptimal) ++good;
        if (s == kDiskRebuilding) rebuilding = true;
    }
    // Type 0 is striped and has no redundancy; the other types survive on a part of their members.
    const bool mirrored = number(v, "type", 0) != 0;
    // With one of two members healthy, a mirrored volume is degraded and a striped one failed. A
    // rebuilding member is not healthy yet, so its volume stays degraded.
    uint8_t state = good == total ? kVolOptimal : (mirrored && good > 0 ? kVolDegraded : kVolFailed);
    v["state"] = state;
    uint64_t flags = number(v, "flags", 1);
    // The flag is widened before it is inverted; a 32-bit inverse would also clear the upper half
    // of the 64-bit flags.
    v["flags"] = rebuilding ? (flags | kResyncFlag) : (flags & ~static_cast<uint64_t>(kResyncFlag));
}

uint64_t activeConfig(const json& raid) { return number(raid, "configNum", 1); }
// An element without its own "config" belongs to the active configuration, so a plain state needs
// no configuration numbers at all.
uint64_t configOf(const json& raid, const json& element) { return number(element, "config", activeConfig(raid)); }

// RAID configuration page 0 of one configuration: the active one holds the active volumes, a
// foreign one (flagged) the volumes and spares that came with its drives.
std::vector<uint8_t> configPage(json& raid, uint64_t config) {
    const bool foreign = config != activeConfig(raid);
    std::vector<uint8_t> elements;
    uint8_t volumes = 0, spares = 0, disks = 0;
    for (json& v : raid["volumes"]) {
        // An inactive volume is left out of the active configuration but is listed in a foreign
        // one, where it waits to be activated.
        if (configOf(raid, v) != config || (!foreign && !active(v))) continue;
        uint8_t e[8] = {0};
        put16(e, 2, static_cast<uint16_t>(number(v, "handle", 0)));
        elements.insert(elements.end(), e, e + 8);
        ++volumes;
        // Members are summed volume by volume, so a disk shared by two volumes counts twice. Hot
        // spares are counted apart.
        disks = static_cast<uint8_t>(disks + members(v).size());
    }
    for (json& d : raid["disks"]) {
        if (!isSpare(d) || configOf(raid, d) != config) continue;
        // Elements are eight bytes long. A volume leaves word 0 at zero and has its handle at byte
        // 2; a spare has 2 in word 0, its number at byte 5 and its handle at byte 6.
        uint8_t e[8] = {0};
        put16(e, 0, 2);
        e[4] = 1;
        e[5] = static_cast<uint8_t>(number(d, "number", 0));
        put16(e, 6, static_cast<uint16_t>(number(d, "handle", 0)));
        elements.insert(elements.end(), e, e + 8);
        ++spares;
    }
    // The page has room for every element a configuration can hold, whatever it holds now: its
    // length, once learned, stays right.
    std::vector<uint8_t> page(48 + 8 * kMaxElements, 0);
    // Elements beyond the 64th are cut so that the copy below stays inside the page. Volumes were
    // added first, so spares are the first to go.
    elements.resize(8 * std::min<size_t>(elements.size() / 8, kMaxElements));
    uint8_t* p = page.data();
    p[3] = kExtended;
    p[6] = kExtRaidConfig;
    // The length is in 4-byte words: 560 bytes give 140.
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
    // 256 stands for nothing found. With configurations 1, 3 and 5, a `previous` of 1 gives 3, 255
    // gives 1, and 5 leaves 256 and ends the walk.
    uint64_t best = 256;
    auto consider = [&](uint64_t n) {
        if ((previous == 255 || n > previous) && n < best) best = n;
    };
    // The active configuration takes part even when it holds no volume or disk, so a walk over an
    // empty engine still finds it.
    consider(activeConfig(raid));
    for (json& v : raid["volumes"]) consider(configOf(raid, v));
    for (json& d : raid["disks"]) consider(configOf(raid, d));
    // 255 cannot be returned as a number, because passing it back would restart the walk.
    if (best > 254) return false;
    *config = best;
    return true;
}

// The volume with the smallest handle above `previous` (0xFFFF asks for the first).
json* nextVolume(json& raid, uint32_t previous) {
    // Goes by handle and not by list position, since createVolume hands out handles downwards.
    // With 1279 and 1278 in the list, 0xFFFF gives 1278, then 1278 gives 1279, then 1279 gives
    // null.
    json* best = nullptr;
    for (json& v : raid["volumes"]) {
        const uint64_t h = number(v, "handle", 0);
        if ((previous == 0xFFFF || h > previous) && (best == nullptr || h < number(*best, "handle", 0))) best = &v;
    }
    return best;
}

std::vector<uint8_t> volumePage0(json& v) {
    std::vector<uint8_t> m = members(v);
    // Room for the most members a volume takes, as with the configuration page.
    std::vector<uint8_t> page(40 + 4 * kMaxMembers, 0);
    pageHead(&page, kRaidVolume, 0);
    uint8_t* p = page.data();
    put16(p, 4, static_cast<uint16_t>(number(v, "handle", 0)));
    p[6] = static_cast<uint8_t>(number(v, "state", kVolOptimal));
    p[7] = static_cast<uint8_t>(number(v, "type", 2));
    put32(p, 8, static_cast<uint32_t>(number(v, "flags", 1)));
    put16(p, 12, static_cast<uint16_t>(number(v, "settings", 0)));
    // This is the address of the last block, one less than the number of blocks.
    put64(p, 16, number(v, "maxLba", 0));
    put16(p, 28, static_cast<uint16_t>(number(v, "blockSize", 512)));
    p[36] = static_cast<uint8_t>(m.size());
    p[39] = static_cast<uint8_t>(number(v, "inactiveStatus", 0));
    // Each member has a 4-byte entry with its disk number at offset 2, so the entry at index 3
    // writes byte 40 + 12 + 2 = 54.
    for (size_t i = 0; i < m.size(); ++i) p[40 + 4 * i + 2] = m[i];
    return page;
}

std::vector<uint8_t> volumePage1(json& v) {
    std::vector<uint8_t> page(64, 0);
    pageHead(&page, kRaidVolume, 1);
    uint8_t* p = page.data();
    put16(p, 4, static_cast<uint16_t>(number(v, "handle", 0)));
    std::string name = v.contains("name") && v["name"].is_string() ? v["name"].get<std::string>() : "";
    // The name field is 16 bytes. A shorter name is padded by the zeroed page; one of 16 bytes or
    // more fills the field and has no terminator.
    std::memcpy(p + 32, name.data(), name.size() < 16 ? name.size() : 16);
    uint64_t wwid = number(v, "wwid", 0);
    // The identifier is stored most significant byte first, unlike the other numbers in these
    // pages, so put64 cannot be used.
    for (int i = 0; i < 8; ++i) p[48 + i] = static_cast<uint8_t>(wwid >> (8 * (7 - i)));
    return page;
}

std::vector<uint8_t> physDiskPage0(const json& adapter, json& d) {
    const uint16_t handle = static_cast<uint16_t>(number(d, "handle", 0xFFFF));
    std::vector<uint8_t> page;
    // The topology supplies handle and sizes through ir3PhysDiskPage. A drive that is gone from it
    // still gets a page, with zero sizes, so that a missing member can be reported with its state.
    if (!ir3PhysDiskPage(adapter, kActive | handle, &page)) {
        page.assign(120, 0);
        pageHead(&page, kRaidPhysDisk, 0);
        put16(page.data(), 4, handle);
    }
    uint8_t* p = page.data();
    // The engine's own fields go in last. The disk number replaces the 0xFF that ir3PhysDiskPage
    // writes for a drive outside the engine.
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
    // createVolume copies the slot from the topology; an entry without one, such as a spare made
    // by the hot spare action, reports 0.
    p[32] = static_cast<uint8_t>(number(d, "slot", 0));
    return page;
}

// The topology's drive (not an enclosure processor) with this handle, or null.
const json* topologyDevice(const json& adapter, uint16_t handle) {
    // A missing or misshapen topology reads as one without drives, so callers need to handle null
    // and nothing else.
    if (!adapter.contains("topology") || !adapter["topology"].is_object()) return nullptr;
    const json& t = adapter["topology"];
    if (!isArray(t, "devices")) return nullptr;
    for (const json& dev : t["devices"])
        if (number(dev, "handle", 0) == handle && dev.value("kind", "") != "sep") return &dev;
    return nullptr;
}

// A drive's answer to the compatibility check: word 1 bit 4 for 4K sectors, word 2 its
// protection-information bits (0 supported, 1 enabled).
void driveCompatibility(const json& adapter, uint16_t handle, uint8_t* data) {
    // Indexes the topology without checks, so it may be called only after topologyDevice has found
    // the handle, as the compatibility action does.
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

// Returns the lowest gap: with 0, 1 and 3 in use it is 2. Numbers run from 0 to 254, and 255 tells
// the caller that none is left.
uint8_t freeDiskNumber(json& raid) {
    for (uint32_t n = 0; n < 255; ++n)
        if (diskByNumber(raid, static_cast<uint8_t>(n)) == nullptr) return static_cast<uint8_t>(n);
    return 255;
}

// A volume with nothing running is no error: the action succeeds and the data stays zero.
uint16_t indicator(json& v, uint8_t* data) {
    if (!v.contains("progress") || !v["progress"].is_object()) return kIocSuccess;
    const json& g = v["progress"];
    put64(data, 0, number(g, "total", 0));
    put64(data, 8, number(g, "remaining", 0));
    put32(data, 16, static_cast<uint32_t>(number(g, "flags", 0)));
    put32(data, 20, static_cast<uint32_t>(number(g, "elapsed", 0)));
    return kIocSuccess;
}

const uint32_t kBgiFlag = 0x00020000;
const uint32_t kExpansionFlag = 0x00040000;
// An expansion is refused unless the volume's flags carry this bit.
const uint32_t kExpansionAllowedFlag = 0x40;
const uint32_t kCreationBgi = 0x4;
const uint32_t kFunctionExpansion = 1, kFunctionCc = 2;
// Indicator operations, and the flag that marks elapsed seconds as valid.
const uint32_t kOpBgi = 0, kOpExpansion = 1, kOpCc = 2, kElapsedValid = 0x80000000u;
// An operation the engine runs moves a quarter on with every indicator read, 30 seconds apiece.
const uint64_t kTicksPerOperation = 4, kSecondsPerTick = 30;
// The creation data is this fixed head followed by four bytes per drive, with the drive's handle
// in the last two. Two drives need 44 + 8 = 52 bytes.
const uint32_t kCreationHead = 44;

// Whole MiB of a drive's blocks, as the firmware coerces them.
uint64_t coercedBlocks(const json& dev) { return (number(dev, "blocks", 1953525168ull) / 2048) * 2048; }

// The blocks a volume of this type holds over members of perDrive blocks each.
uint64_t volumeCapacity(uint64_t type, uint64_t drives, uint64_t perDrive) {
    // Three drives of 1000 blocks hold 3000 as type 0 and 1500 as type 1; a pair of type 2 holds
    // 1000.
    if (type == 0) return drives * perDrive;
    if (type == 1) return drives * perDrive / 2;
    return perDrive;
}

// The smallest member's coerced blocks; 0 when a member is not in the topology.
uint64_t smallestMember(const json& adapter, json& raid, const json& v) {
    // A volume without members also gives 0. The capacity is then 0 as well, and raidFunction
    // refuses the expansion because there is nothing to gain.
    uint64_t least = 0;
    for (uint8_t n : members(v)) {
        json* d = diskByNumber(raid, n);
        const json* dev =
            d != nullptr ? topologyDevice(adapter, static_cast<uint16_t>(number(*d, "handle", 0))) : nullptr;
        if (dev == nullptr) return 0;
        const uint64_t blocks = coercedBlocks(*dev);
        if (least == 0 || blocks < least) least = blocks;
    }
    return least;
}

void startOperation(json& v, uint32_t operation, uint64_t total, uint64_t remaining) {
    // Rounding up finishes the work within four ticks. For 10 blocks the step is 3: 7, 4 and 1
    // remain, and the fourth tick ends it.
    const uint64_t step = (remaining + kTicksPerOperation - 1) / kTicksPerOperation;
    // Replaces any earlier progress whole. "step" also marks the operation as run by the engine;
    // progress that came with the state and lacks it is reported but does not move.
    v["progress"] = {{"flags", operation},
                     {"total", total},
                     {"remaining", remaining},
                     {"elapsed", 0},
                     {"step", step == 0 ? 1 : step}};
}

// One tick of an operation the engine started; the finished one leaves its flag and progress.
void advance(json& v) {
    // The caller checks engineOperation first; without it, this lookup would create a "progress"
    // entry.
    json& g = v["progress"];
    const uint64_t remaining = number(g, "remaining", 0), step = number(g, "step", 1);
    g["elapsed"] = number(g, "elapsed", 0) + kSecondsPerTick;
    // A remainder equal to the step counts as finished, so no read reports a running operation
    // with 0 blocks left after a tick.
    if (remaining > step) {
        g["remaining"] = remaining - step;
        return;
    }
    // The low four bits hold the operation; the mask drops kElapsedValid, so 0x80000001 gives
    // kOpExpansion.
    const uint32_t operation = static_cast<uint32_t>(number(g, "flags", 0)) & 0xF;
    uint64_t flags = number(v, "flags", 1);
    if (operation == kOpBgi) flags &= ~static_cast<uint64_t>(kBgiFlag);
    if (operation == kOpCc) flags &= ~static_cast<uint64_t>(kCcFlag);
    if (operation == kOpExpansion) {
        flags &= ~static_cast<uint64_t>(kExpansionFlag);
        // The larger size takes effect only now; while the expansion runs, the volume pages show
        // the old one.
        v["maxLba"] = number(g, "newMaxLba", number(v, "maxLba", 0));
    }
    v["flags"] = flags;
    // Comes last because `g` refers to the object erased here.
    v.erase("progress");
}

bool engineOperation(const json& v) {
    return v.contains("progress") && v["progress"].is_object() && v["progress"].contains("step");
}

// Create volume: the creation data names unconfigured drives of one kind and block size, as many
// as the volume type takes, and a size they hold. The new handle goes to the reply's action data.
uint16_t createVolume(json& adapter, json& raid, const Exchange& x, uint8_t* data) {
    const uint8_t* c = x.dataOut;
    if (c == nullptr || x.dataOutSize < kCreationHead) return kIocInvalidField;
    const uint32_t drives = c[0];
    const uint8_t type = c[1];
    // The size must match the drive count exactly, which keeps the reads of the drive list below
    // inside the data.
    if (drives == 0 || drives > 32 || x.dataOutSize != kCreationHead + 4 * drives || type > 2) return kIocInvalidField;
    // Type 0 takes two drives or more, type 1 three or more, and type 2 exactly two.
    if ((type == 0 && drives < 2) || (type == 2 && drives != 2) || (type == 1 && drives < 3)) return kIocInvalidField;
    std::vector<uint16_t> handles;
    const json* first = nullptr;
    uint64_t perDrive = 0;
    for (uint32_t i = 0; i < drives; ++i) {
        const uint16_t h = static_cast<uint16_t>(c[kCreationHead + 4 * i + 2] | c[kCreationHead + 4 * i + 3] << 8);
        const json* dev = topologyDevice(adapter, h);
        if (dev == nullptr) return kIocInvalidField;
        for (uint16_t seen : handles)
            if (seen == h) return kIocInvalidField;
        // A drive that already has a disk entry, as member or spare, exists but is taken, so the
        // answer is an invalid state and not an invalid field.
        if (diskByHandle(raid, h) != nullptr) return kIocInvalidState;
        if (first == nullptr) first = dev;
        if (dev->value("kind", "") != first->value("kind", "") ||
            number(*dev, "blockSize", 512) != number(*first, "blockSize", 512))
            return kIocInvalidField;
        const uint64_t blocks = coercedBlocks(*dev);
        // The smallest drive sets the share that each one contributes.
        if (perDrive == 0 || blocks < perDrive) perDrive = blocks;
        handles.push_back(h);
    }
    const uint64_t maxLba = get32(c, 16) | static_cast<uint64_t>(get32(c, 20)) << 32;
    // The all-ones value is refused first, because adding one would wrap it to 0 and pass the
    // capacity test.
    if (maxLba == ~0ull || maxLba + 1 > volumeCapacity(type, drives, perDrive)) return kIocInvalidField;
    const uint32_t strip = get32(c, 24);
    // The strip must be a power of two: 128 & 127 is 0 and passes, 96 & 95 is 64 and is refused.
    // Type 2 does not stripe, so its value is not checked.
    if (type != 2 && (strip == 0 || (strip & (strip - 1)) != 0)) return kIocInvalidField;
    const uint64_t maxHandle = number(memberOf(adapter, "facts"), "maxDevHandle", 1280);
    // Volume handles count down from the adapter's maxDevHandle: with the default of 1280 the
    // first volume gets 1279, the next 1278. A handle freed by a deletion is used again.
    uint64_t target = 1;
    while (target < 256 && target < maxHandle &&
           volumeByHandle(raid, static_cast<uint16_t>(maxHandle - target)) != nullptr)
        ++target;
    if (target >= 256 || target >= maxHandle) return kIocInvalidState;
    const uint16_t handle = static_cast<uint16_t>(maxHandle - target);
    json memberList = json::array();
    for (uint16_t h : handles) {
        const uint8_t n = freeDiskNumber(raid);
        if (n == 255) return kIocInvalidState;
        // The entry is added inside the loop so that freeDiskNumber sees it and gives the next
        // drive another number. The topology lookup cannot be null here, since the first loop
        // found each handle.
        raid["disks"].push_back({{"number", n},
                                 {"handle", h},
                                 {"state", kDiskOptimal},
                                 {"slot", number(*topologyDevice(adapter, h), "slot", 0)}});
        memberList.push_back(n);
    }
    const uint32_t creationFlags = get32(c, 4);
    json v = {{"handle", handle},
              {"type", type},
              {"state", kVolOptimal},
              {"flags", 1},
              {"settings", get32(c, 8) & 0xFFFF},
              {"maxLba", maxLba},
              {"blockSize", number(*first, "blockSize", 512)},
              {"name",
               std::string(reinterpret_cast<const char*>(c + 28), strnlen(reinterpret_cast<const char*>(c + 28), 16))},
              {"wwid", 0x600A0B8000000000ull | (number(adapter, "ioc", 0) << 16) | handle},
              {"members", memberList},
              {"creationFlags", creationFlags},
              {"stripe", strip}};
    // Initialization covers the whole volume, maxLba + 1 blocks. It is set up before the volume
    // goes into the list, because the list receives a copy.
    if ((creationFlags & kCreationBgi) != 0) {
        v["flags"] = 1 | kBgiFlag;
        startOperation(v, kOpBgi, maxLba + 1, maxLba + 1);
    }
    // Growing the list can move its volumes, so pointers from volumeByHandle must not be used
    // after this.
    raid["volumes"].push_back(v);
    put16(data, 0, handle);
    return kIocSuccess;
}

// Start or stop of a RAID function: a consistency check runs on an optimal, redundant volume with
// nothing else running; an expansion grows a volume that allows it to what its members hold.
uint16_t raidFunction(const json& adapter, json& raid, json& v, bool start, uint32_t function) {
    uint64_t flags = number(v, "flags", 1);
    // The three operations share one "progress" object, so a new one may start only while none of
    // these flags is set.
    const uint64_t busy = kCcFlag | kBgiFlag | kExpansionFlag;
    if (function == kFunctionCc) {
        if (!start) {
            // Stopping needs a running check. Its flag and progress are removed together, or the
            // next indicator read would go on advancing it.
            if ((flags & kCcFlag) == 0) return kIocInvalidState;
            v["flags"] = flags & ~static_cast<uint64_t>(kCcFlag);
            v.erase("progress");
            return kIocSuccess;
        }
        if (number(v, "state", 0) != kVolOptimal || number(v, "type", 0) == 0 || (flags & busy) != 0)
            return kIocInvalidState;
        const uint64_t blocks = number(v, "maxLba", 0) + 1;
        v["flags"] = flags | kCcFlag;
        startOperation(v, kOpCc, blocks, blocks);
        return kIocSuccess;
    }
    // An expansion, once running, runs to its end.
    if (!start || (flags & kExpansionAllowedFlag) == 0 || (flags & busy) != 0 || number(v, "state", 0) != kVolOptimal)
        return kIocInvalidState;
    const uint64_t now = number(v, "maxLba", 0) + 1;
    const uint64_t grown = volumeCapacity(number(v, "type", 0), members(v).size(), smallestMember(adapter, raid, v));
    // For a mirror with maxLba 999423 on drives of 1998848 coerced blocks, `now` is 999424 and
    // `grown` 1998848, so 999424 blocks remain to be added.
    if (grown <= now) return kIocInvalidState;
    v["flags"] = flags | kExpansionFlag;
    startOperation(v, kOpExpansion | kElapsedValid, grown, grown - now);
    // Added after startOperation, which would have overwritten it; advance reads it when the
    // expansion ends.
    v["progress"]["newMaxLba"] = grown - 1;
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
        // The active form must match as a whole address; with other bits set it falls through to
        // the refusal below.
        if (address == kActive) {
            config = activeConfig(*raid);
        } else if (form == kByNumber) {
            // Any number is answered: one that no element belongs to gives an empty page, flagged
            // as foreign unless it is the active number.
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
    // Physical disks are found by number or handle; there is no walk from one to the next as there
    // is for volumes.
    if (type == kRaidPhysDisk && number <= 1 && (form == kByNumber || form == kActive)) {
        json* d = form == kByNumber ? diskByNumber(*raid, static_cast<uint8_t>(address & 0xFF))
                                    : diskByHandle(*raid, static_cast<uint16_t>(address & 0xFFFF));
        if (d == nullptr) return false;
        *page = number == 0 ? physDiskPage0(adapter, *d) : physDiskPage1(*d);
        return true;
    }
    // On each path that returns false, the caller's page is left as it was.
    return false;
}

bool ir3RaidAction(json& adapter, const Exchange& x, bool* changed, uint16_t* status) {
    json* raid = raidOf(adapter);
    if (raid == nullptr) return false;
    // The action's word occupies bytes 16 to 19, so a shorter frame is refused before anything is
    // read from it.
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
    // May be null, which is no error by itself: creating a volume, handling spares and checking a
    // drive need no existing volume, so each action judges it.
    json* v = volumeByHandle(*raid, handle);
    uint16_t s = kIocSuccess;
    switch (action) {
        case kActIndicator:
            s = v == nullptr ? kFieldRefused : indicator(*v, data);
            // The tick comes after the data is copied, so the first read reports the full
            // remainder. The read that finishes the operation still shows its last part, and the
            // next one returns zeros.
            if (v != nullptr && engineOperation(*v)) {
                advance(*v);
                *changed = true;
            }
            break;
        case kActCreateVolume:
            s = createVolume(adapter, *raid, x, data);
            *changed = s == kIocSuccess;
            break;
        case kActDeleteVolume: {
            if (v == nullptr) {
                s = kIocInvalidField;
                break;
            }
            json kept = json::array();
            for (json& other : (*raid)["volumes"])
                if (&other != v) kept.push_back(other);
            // The member numbers are taken before the list is replaced below, after which `v` no
            // longer points to a volume.
            std::vector<uint8_t> freed = members(*v);
            (*raid)["volumes"] = kept;
            json disks = json::array();
            for (json& d : (*raid)["disks"]) {
                uint8_t n = static_cast<uint8_t>(number(d, "number", 0));
                bool gone = false;
                for (uint8_t m : freed) gone = gone || m == n;
                // inAnyVolume already sees the reduced list, so a disk that another volume still
                // uses is kept. Spares are kept too unless the deleted volume named them as
                // members.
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
            // The disk must belong to the named volume; existing in the engine is not enough.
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
                // Only an offline disk can be brought online, which keeps a spare or healthy disk
                // from being sent into a rebuild.
                if (state != kDiskOffline) {
                    s = kIocInvalidState;
                    break;
                }
                // A mirrored volume rebuilds the drive; a striped one has nothing to rebuild from.
                (*d)["state"] = number(*v, "type", 0) != 0 ? kDiskRebuilding : kDiskOptimal;
                (*d)["offlineReason"] = 0;
            }
            // The volume's state and resync flag are derived from its disks, so they must be
            // settled after each change. A mirror with one disk offline is degraded; once that
            // disk is back it rebuilds, and the volume stays degraded with the resync flag set.
            settleVolume(*raid, *v);
            *changed = true;
            break;
        }
        case kActActivateVolume:
            // Activation clears the flag and moves the volume to the active configuration
            // together, since configPage lists it there only when both hold.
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
            // The setting takes the two low bits and leaves the others alone: 0x21 with a word of
            // 2 becomes 0x22.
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
        case kActSetFunctionRate: {
            // Byte 0 of the word names the function (0 resync, 1 data scrub), byte 1 its rate in percent.
            const uint32_t function = word & 0xFF, rate = (word >> 8) & 0xFF;
            // A word of 0x3201 asks for function 1 at 0x32, so the scrub rate becomes 50 percent.
            if (v == nullptr || function > 1 || rate > 100) {
                s = kIocInvalidField;
                break;
            }
            (*v)[function == 0 ? "resyncRate" : "scrubRate"] = rate;
            *changed = true;
            break;
        }
        case kActCreateHotSpare: {
            // The drive's handle is in the upper half of the word: 0x000B0000 names handle 11.
            const uint16_t drive = static_cast<uint16_t>(word >> 16);
            json* d = diskByHandle(*raid, drive);
            // A drive that already has an entry gives an invalid state even if it has left the
            // topology; an unknown one without an entry gives an invalid field.
            if (topologyDevice(adapter, drive) == nullptr || (d != nullptr)) {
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
            // The entry is recognized by its address and dropped from the copy, which frees its
            // number for freeDiskNumber.
            for (json& other : (*raid)["disks"])
                if (&other != d) disks.push_back(other);
            (*raid)["disks"] = disks;
            *changed = true;
            break;
        }
        case kActStartFunction:
        case kActStopFunction:
            if (v == nullptr || (word != kFunctionExpansion && word != kFunctionCc)) {
                s = kIocInvalidField;
                break;
            }
            s = raidFunction(adapter, *raid, *v, action == kActStartFunction, word);
            *changed = s == kIocSuccess;
            break;
        case kActDeviceFwUpdateMode: {
            // Byte 0 of the word enables (1) or ends (0) the mode, byte 1 is its timeout in seconds.
            json* d = diskByNumber(*raid, diskNumber);
            if (d == nullptr || (word & 0xFF) > 1) {
                s = d == nullptr ? kFieldRefused : static_cast<uint16_t>(kIocInvalidField);
                break;
            }
            (*d)["fwUpdateMode"] = (word & 0xFF) != 0 ? json((word >> 8) & 0xFF) : json(nullptr);
            *changed = true;
            break;
        }
        case kActCompatibility:
            // The handle may name a volume or a drive; a volume with that handle takes precedence.
            if (v == nullptr && topologyDevice(adapter, handle) != nullptr) {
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
    // Data reaches bytes 20 to 43 of the reply only on success and when all 44 bytes fit;
    // otherwise that area keeps the zeros set at the start.
    if (s == kIocSuccess && x.replySize >= 44) std::memcpy(x.reply + 20, data, sizeof(data));
    *status = s;
    return true;
}

}  // namespace iocsim

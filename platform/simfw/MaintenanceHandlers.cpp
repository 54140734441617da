// Controller maintenance: factory defaults, the firmware downgrade, cache flushes, the key id of
// the lock key, the profile list and the PCIe lane speeds. Actions are counted so tests see them.
#include <cstring>
#include <string>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/Security.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// "lanes" in the profile: a number of lanes, or the lanes themselves; at most 24.
uint64_t laneCount(const json& ctrl) {
    const json& lanes = memberOf(profileOf(ctrl), "lanes");
    uint64_t n = lanes.is_array() ? lanes.size() : num(profileOf(ctrl), "lanes");
    return n < 24 ? n : 24;
}

void count(Context& c, const char* what) {
    c.ctrl[what] = num(c.ctrl, what) + 1;
    c.changed();
}

// Restored at the next boot.
uint32_t factoryDefaults(Context& c) {
    count(c, "factoryDefaults");
    return VX_STAT_OK_REBOOT_REQUIRED;
}

uint32_t downgrade(Context& c) {
    count(c, "downgrades");
    return VX_STAT_OK;
}

// Mailbox word 0: bit 0 the controller cache, bit 1 the drives' caches.
uint32_t cacheFlush(Context& c) {
    uint32_t what = c.mboxWord(0);
    if (what == 0 || what > 3) return VX_STAT_INVALID_ARGUMENTS;
    count(c, "cacheFlushes");
    return VX_STAT_OK;
}

// Only a key held by the controller carries a key id.
uint32_t setKeyId(Context& c) {
    VX_LOCK_KEY_ID id;
    if (c.mboxU16(0) != 0xFFFF || !c.take(&id, sizeof(id))) return VX_STAT_INVALID_ARGUMENTS;
    if (!c.ctrl.contains("security") || !c.ctrl["security"].contains("keyVerifier")) return VX_STAT_KEY_INVALID;
    c.ctrl["security"]["keyId"] = std::string(id.keyId, strnlen(id.keyId, sizeof(id.keyId)));
    c.changed();
    return VX_STAT_OK;
}

// "profiles": {"current", "entrySize", "list": [{"id", "mode", "maxPd", "maxLd", "maxAhci",
// "maxPcie", "flags"}]} in the profile; the pending profile is the one set last.
uint32_t profileList(Context& c) {
    const json& p = memberOf(profileOf(c.ctrl), "profiles");
    const json& list = memberOf(p, "list");
    size_t n = list.is_array() ? list.size() : 0;
    size_t entrySize = num(p, "entrySize", 64);
    if (entrySize < 17) entrySize = 17;
    std::vector<uint8_t> reply(16 + entrySize * n, 0);
    uint16_t head[4] = {static_cast<uint16_t>(num(p, "current")),
                        static_cast<uint16_t>(num(c.ctrl, "pendingProfile", 0xFFFF)), static_cast<uint16_t>(entrySize),
                        static_cast<uint16_t>(n)};
    std::memcpy(reply.data(), head, sizeof(head));
    for (size_t i = 0; i < n; ++i) {
        const json& e = list[i];
        uint8_t* at = &reply[16 + entrySize * i];
        uint16_t words[] = {static_cast<uint16_t>(num(e, "maxPd")), static_cast<uint16_t>(num(e, "maxLd")),
                            static_cast<uint16_t>(num(e, "maxAhci")), static_cast<uint16_t>(num(e, "maxPcie"))};
        uint16_t profileId = static_cast<uint16_t>(num(e, "id"));
        std::memcpy(at, &profileId, 2);
        at[2] = static_cast<uint8_t>(num(e, "mode"));
        std::memcpy(at + 8, words, sizeof(words));
        at[16] = static_cast<uint8_t>(num(e, "flags"));
    }
    return c.reply(reply.data(), reply.size());
}

// Mailbox byte 0 the lane, byte 1 the speed code (0, or one mask bit of 2.5, 5, 8, 16 GT/s);
// in force after a reboot when the profile says so ("laneSpeedReboot").
uint32_t setLaneSpeed(Context& c) {
    uint8_t lane = c.mboxByte(0), code = c.mboxByte(1);
    uint64_t lanes = laneCount(c.ctrl);
    if (lane >= lanes) return VX_STAT_INVALID_ARGUMENTS;
    if (code != 0 && code != 1 && code != 2 && code != 4 && code != 8) return VX_STAT_INVALID_ARGUMENTS;
    c.ctrl["laneSpeeds"][std::to_string(lane)] = code;
    c.changed();
    return profileOf(c.ctrl).value("laneSpeedReboot", false) ? VX_STAT_OK_REBOOT_REQUIRED : VX_STAT_OK;
}

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_FACTORY_DEFAULTS, factoryDefaults},
    {VX_DCMD_CTRL_DOWNGRADE, downgrade},
    {VX_DCMD_CTRL_CACHE_FLUSH, cacheFlush},
    {VX_DCMD_CTRL_LOCK_KEY_KEYID_SET, setKeyId},
    {VX_DCMD_CTRL_PROFILE_LIST_GET, profileList, kReadsOnly},
    {VX_DCMD_PCIE_0C040000, setLaneSpeed},
};

}  // namespace

const HandlerFamily maintenanceHandlers = {"maintenance", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

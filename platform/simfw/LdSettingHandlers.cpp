// Logical-drive settings that act at once: hide and unhide (one LD or its whole drive group),
// make-secure, protection-information disable, removal of a blocked access state, transport
// readiness of a drive group, bad-block logs and their clearing, mirror joins.
#include <cstring>
#include <vector>

#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/LdRecords.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const uint64_t kDriveFdeCapable = 0x0001, kDriveSecured = 0x0004;

const json& members(const json& object, const char* name) {
    static const json none = json::array();
    return object.contains(name) && object[name].is_array() ? object[name] : none;
}

// Every LD sharing one of the LD's arrays, the LD included.
std::vector<json*> sameGroup(Context& c, json* ld) {
    std::vector<json*> out;
    for (json& other : c.ctrl["logicalDrives"]) {
        bool shares = false;
        for (const json& a : members(*ld, "spans"))
            for (const json& b : members(other, "spans")) shares = shares || num(a, "array") == num(b, "array");
        if (shares) out.push_back(&other);
    }
    return out;
}

// The LD and, with byte 4 set, its whole drive group.
std::vector<json*> addressed(Context& c, json* ld) {
    return c.mboxByte(4) == 0 ? std::vector<json*>{ld} : sameGroup(c, ld);
}

uint32_t setHidden(Context& c, bool hide) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    if (!ctrlInfoBit(buildCtrlInfo(c.ctrl), kCtrlInfo_ldSupportHide)) return VX_STAT_INVALID_OPCODE;
    for (json* each : addressed(c, ld)) (*each)["hidden"] = hide ? 1 : 0;
    c.changed();
    return num(*ld, "rebootOnSet") != 0 ? VX_STAT_OK_REBOOT_REQUIRED : VX_STAT_OK;
}

uint32_t hide(Context& c) { return setHidden(c, true); }
uint32_t unhide(Context& c) { return setHidden(c, false); }

// Every drive of the LD must be able to encrypt; its drives become secured.
uint32_t makeSecure(Context& c) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    if (num(*ld, "encryption") != 0) return VX_STAT_WRONG_STATE;
    std::vector<json*> drives;
    for (const json& span : members(*ld, "spans")) {
        const json* a = findArray(c.ctrl, static_cast<uint32_t>(num(span, "array")));
        if (a == nullptr) return VX_STAT_INVALID_ARRAY;
        for (const json& e : members(*a, "drives")) {
            json* d = e.contains("deviceId") ? findDrive(c.ctrl, static_cast<uint32_t>(num(e, "deviceId"))) : nullptr;
            if (d == nullptr || (num(*d, "securityFlags") & kDriveFdeCapable) == 0) return VX_STAT_WRONG_STATE;
            drives.push_back(d);
        }
    }
    for (json* d : drives) (*d)["securityFlags"] = num(*d, "securityFlags") | kDriveSecured;
    (*ld)["encryption"] = 1;
    c.changed();
    return VX_STAT_OK;
}

uint32_t piDisable(Context& c) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    if (num(*ld, "piEnabled") == 0) return VX_STAT_WRONG_STATE;
    (*ld)["piEnabled"] = 0;
    c.changed();
    return VX_STAT_OK;
}

bool runsBlocked(const json& ld) {
    return num(ld, "currentAccess", num(ld, "accessPolicy")) == 3 && num(ld, "accessPolicy") != 3;
}

// Only an LD that runs blocked (current access 3) without being configured so; target id 255
// releases every such LD.
uint32_t removeBlockedAccess(Context& c) {
    std::vector<json*> released;
    if (c.mboxByte(0) == 255) {
        if (c.ctrl.contains("logicalDrives"))
            for (json& ld : c.ctrl["logicalDrives"])
                if (runsBlocked(ld)) released.push_back(&ld);
    } else {
        json* ld = findLd(c.ctrl, c.mboxByte(0));
        if (ld == nullptr || num(*ld, "seqNum") != (c.mboxWord(0) >> 16)) return VX_STAT_DEVICE_NOT_FOUND;
        if (runsBlocked(*ld)) released.push_back(ld);
    }
    if (released.empty()) return VX_STAT_WRONG_STATE;
    for (json* ld : released) {
        ld->erase("currentAccess");
        (*ld)["accessPolicyStatus"] = 0;
    }
    c.changed();
    return VX_STAT_OK;
}

// The whole drive group becomes ready to move (byte 4: 0 with all dedicated spares, 1 without,
// 2 with the exclusive ones), or stays.
uint32_t transportSet(Context& c) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    const uint8_t options = c.mboxByte(4);
    if (options > 2) return VX_STAT_INVALID_ARGUMENTS;
    for (json* each : sameGroup(c, ld)) (*each)["transportReady"] = options + 1;
    c.changed();
    return VX_STAT_OK;
}

uint32_t transportClear(Context& c) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    if (!ld->contains("transportReady")) return VX_STAT_WRONG_STATE;
    for (json* each : sameGroup(c, ld)) each->erase("transportReady");
    c.changed();
    return VX_STAT_OK;
}

// Bad-block logs: "bbm": {"corrected", "uncorrected"} of an LD; status 1 while the controller
// keeps no bad-block tables.
bool bbmEnabled(Context& c) { return ctrlInfoBit(buildCtrlInfo(c.ctrl), kCtrlInfo_ldEnableLdBbm); }

VX_LD_BBM_LOG bbmLog(const json& ld) {
    VX_LD_BBM_LOG log;
    std::memset(&log, 0, sizeof(log));
    const json& bbm = memberOf(ld, "bbm");
    log.corrected = num(bbm, "corrected");
    log.uncorrected = num(bbm, "uncorrected");
    return log;
}

uint32_t bbmLogGet(Context& c) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    if (!bbmEnabled(c)) return VX_STAT_INVALID_OPCODE;
    VX_LD_BBM_LOG log = bbmLog(*ld);
    return c.reply(&log, sizeof(log));
}

uint32_t bbmLogList(Context& c) {
    if (!bbmEnabled(c)) return VX_STAT_INVALID_OPCODE;
    std::vector<uint8_t> list(kBbmLogListSize, 0);
    uint32_t count = 0;
    for (const json& ld : members(c.ctrl, "logicalDrives")) {
        const VX_LD_BBM_LOG log = bbmLog(ld);
        const uint64_t target = num(ld, "targetId");
        if (target < kBbmLogListEntries)
            std::memcpy(list.data() + kBbmLogListHeader + target * sizeof(log), &log, sizeof(log));
        ++count;
    }
    std::memcpy(list.data(), &count, sizeof(count));
    return c.reply(list.data(), list.size());
}

uint32_t bbmClear(Context& c) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    if (!bbmEnabled(c)) return VX_STAT_INVALID_OPCODE;
    ld->erase("bbm");
    c.changed();
    return VX_STAT_OK;
}

// A broken mirror ("brokenMirror") joined again: byte 4 0 from the VD to the drives, 1 from the
// drives to the VD, 2 imported as a VD of its own.
uint32_t mirrorJoin(Context& c) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    if (c.mboxByte(4) > 2) return VX_STAT_INVALID_ARGUMENTS;
    if (num(*ld, "brokenMirror") == 0) return VX_STAT_WRONG_STATE;
    ld->erase("brokenMirror");
    (*ld)["mirrorJoined"] = c.mboxByte(4);
    c.changed();
    return VX_STAT_OK;
}

const HandlerRow rows[] = {
    {VX_DCMD_LD_HIDE, hide},
    {VX_DCMD_LD_UNHIDE, unhide},
    {VX_DCMD_LD_MAKE_SECURE, makeSecure},
    {VX_DCMD_LD_PI_DISABLE, piDisable},
    {VX_DCMD_LD_REMOVE_BLOCKED_ACCESS, removeBlockedAccess},
    {VX_DCMD_LD_TRANSPORT_READY_SET, transportSet},
    {VX_DCMD_LD_TRANSPORT_READY_CLEAR, transportClear},
    {VX_DCMD_LD_BBM_LOG_GET, bbmLogGet, kReadsOnly},
    {VX_DCMD_LD_BBM_LOG_DETAIL_GET, bbmLogList, kReadsOnly},
    {VX_DCMD_LD_BBM_CLEAR, bbmClear},
    {VX_DCMD_LD_MIRROR_JOIN, mirrorJoin},
};

}  // namespace

const HandlerFamily ldSettingHandlers = {"logical-drive settings", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

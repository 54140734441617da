// Logical drives: list, list query, info, properties get and set, delete.
#include <cstring>
#include <vector>

#include "firmware/Battery.h"
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/LdRecords.h"
#include "platform/simfw/ConfigRules.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const json& lds(const json& ctrl) {
    static const json empty = json::array();
    return ctrl.contains("logicalDrives") && ctrl["logicalDrives"].is_array() ? ctrl["logicalDrives"] : empty;
}

uint32_t getList(Context& c) {
    VX_LD_LIST list;
    std::memset(&list, 0, sizeof(list));
    for (const json& ld : lds(c.ctrl)) {
        if (list.ldCount == kMaxLds) break;
        VX_LD_REF_ENTRY& e = list.ld[list.ldCount++];
        e.targetId = static_cast<uint8_t>(num(ld, "targetId"));
        e.seqNum = static_cast<uint16_t>(num(ld, "seqNum"));
        e.state = ldState(c.ctrl, ld);
        e.size = ldSize(c.ctrl, ld);
    }
    return c.reply(&list, sizeof(list));
}

// Query type 0 lists every target id, 1 the pinned ids ("pinnedTargetIds"), 2 the ids another
// cluster node owns ("otherNodeTargetIds").
uint32_t listQuery(Context& c) {
    std::vector<uint8_t> ids;
    const char* member = c.mboxByte(0) == 1 ? "pinnedTargetIds" : c.mboxByte(0) == 2 ? "otherNodeTargetIds" : nullptr;
    if (c.mboxByte(0) == 0)
        for (const json& ld : lds(c.ctrl)) ids.push_back(static_cast<uint8_t>(num(ld, "targetId")));
    if (member != nullptr && c.ctrl.contains(member) && c.ctrl[member].is_array())
        for (const json& id : c.ctrl[member])
            if (id.is_number_unsigned() && ids.size() < kMaxLds)
                ids.push_back(static_cast<uint8_t>(id.get<uint32_t>()));
    std::vector<uint8_t> reply(kLdTargetIdListIds + ids.size());
    VX_LD_TARGETID_LIST head;
    std::memset(&head, 0, sizeof(head));
    head.size = static_cast<uint32_t>(reply.size());
    head.count = static_cast<uint32_t>(ids.size());
    std::memcpy(reply.data(), &head, sizeof(head.size) + sizeof(head.count));
    if (!ids.empty()) std::memcpy(reply.data() + kLdTargetIdListIds, ids.data(), ids.size());
    return c.reply(reply.data(), reply.size());
}

// The LD a mailbox names by target id alone (byte 0).
json* byTarget(Context& c) { return findLd(c.ctrl, c.mboxByte(0)); }

uint32_t getInfo(Context& c) {
    json* ld = byTarget(c);
    if (ld == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    VX_LD_INFO info;
    buildLdInfo(c.ctrl, *ld, &info);
    return c.reply(&info, sizeof(info));
}

uint32_t getProperties(Context& c) {
    json* ld = byTarget(c);
    if (ld == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    VX_LD_CONFIG cfg;
    buildLdConfig(c.ctrl, *ld, &cfg);
    return c.reply(&cfg.properties, sizeof(cfg.properties));
}

// A battery that can hold the cache: present, and not missing, low, failing or to be replaced.
bool batteryGood(const json& ctrl, const VX_CTRL_INFO& info) {
    if (!ctrlInfoBit(info, kCtrlInfo_batteryHwPresent)) return false;
    const uint32_t bad = kBbuPackMissing | kBbuVoltageLow | kBbuTemperatureHigh | kBbuReplacementRequired |
                         kBbuCapacityLow | kBbuPackAboutToFail | kBbuCableMissing;
    return (num(ctrl["battery"], "status") & bad) == 0;
}

// What the controller refuses to keep: an unknown access, disk-cache or power-saving policy, a
// cache-bypass size above 256 KB or an unknown mode, a name without its terminator.
bool propertiesValid(const VX_LD_PROPERTIES& p) {
    const uint8_t size = (p.cacheBypass >> 2) & 0x07, mode = p.cacheBypass >> 5;
    const uint8_t power = p.powerPolicy;
    return (p.accessPolicy == 0 || p.accessPolicy == 2 || p.accessPolicy == 3) && p.diskCachePolicy <= 2 &&
           (power <= 2 || power == 6 || power == 254) && size <= 2 && (mode <= 4 || mode == 7) &&
           std::memchr(p.name, 0, sizeof(p.name)) != nullptr;
}

uint32_t setProperties(Context& c) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    VX_LD_PROPERTIES p;
    if (!c.take(&p, sizeof(p))) return VX_STAT_INVALID_ARGUMENTS;
    if (!propertiesValid(p)) return VX_STAT_INVALID_ARGUMENTS;
    const json before = *ld;
    simhost::putBytes(*ld, "name", std::string(p.name, strnlen(p.name, sizeof(p.name) - 1)));
    (*ld)["cachePolicy"] = p.defaultCachePolicy;
    // Without a good battery write-back holds only when asked for always.
    uint8_t current = p.defaultCachePolicy;
    VX_CTRL_INFO info = buildCtrlInfo(c.ctrl);
    if (!batteryGood(c.ctrl, info) && !(current & kLdCacheWriteBackAlways))
        current = static_cast<uint8_t>(current & ~kLdCacheWriteBack);
    (*ld)["currentCachePolicy"] = current;
    (*ld)["accessPolicy"] = p.accessPolicy;
    (*ld)["diskCachePolicy"] = p.diskCachePolicy;
    (*ld)["noBgi"] = p.noBgi;
    (*ld)["ldFlags"] = p.ldFlags;
    (*ld)["powerPolicy"] = p.powerPolicy;
    (*ld)["cacheBypass"] = p.cacheBypass;
    logLdProperties(c.ctrl, before, *ld);
    c.changed();
    // A fixture may ask for the "applied after a reboot" answer.
    return num(*ld, "rebootOnSet") != 0 ? VX_STAT_OK_REBOOT_REQUIRED : VX_STAT_OK;
}

bool spansArray(const json& ld, uint64_t ref) {
    for (const json& span : ld["spans"])
        if (num(span, "array", 0xFFFF) == ref) return true;
    return false;
}

// Removes the LD (and its SSD-cache associations); arrays no other LD lies on go, their drives
// become unconfigured good (a failed one unconfigured bad), and dedicated spares lose them (a
// spare left serving nothing goes too).
uint32_t deleteLd(Context& c) {
    json* ld = nullptr;
    uint32_t status = ldByReference(c, &ld);
    if (status != VX_STAT_OK) return status;
    // An LD whose cache data the controller holds goes only when the delete discards it (byte 6).
    const uint32_t target = static_cast<uint32_t>(num(*ld, "targetId"));
    for (uint32_t pinned : pinnedTargets(c.ctrl))
        if (pinned == target && c.mboxByte(6) == 0) return VX_STAT_PINNED_CACHE;
    dropPinned(c.ctrl, target);
    dropSscAssociation(c.ctrl, target);
    json removed = *ld;
    json& list = c.ctrl["logicalDrives"];
    for (size_t i = 0; i < list.size(); ++i)
        if (&list[i] == ld) {
            list.erase(i);
            break;
        }
    json& arrays = c.ctrl["arrays"];
    // The arrays no other LD lies on go.
    auto going = [&](const json& a) {
        const uint64_t ref = num(a, "ref");
        bool stillUsed = false;
        for (const json& other : list) stillUsed = stillUsed || spansArray(other, ref);
        return !stillUsed && spansArray(removed, ref);
    };
    // What runs on their drives stops first, as a user's stop would; then the LD goes.
    for (const json& a : arrays)
        if (going(a)) stopOnDrives(c.ctrl, a["drives"]);
    logLdEvent(c.ctrl, removed, kEvtLdDeleted);
    for (size_t i = 0; i < arrays.size();) {
        const uint64_t ref = num(arrays[i], "ref");
        if (!going(arrays[i])) {
            ++i;
            continue;
        }
        releaseDrives(c.ctrl, arrays[i]["drives"]);
        arrays.erase(i);
        releaseDedicatedSpares(c.ctrl, static_cast<uint32_t>(ref));
    }
    c.changed();
    return VX_STAT_OK;
}

const HandlerRow rows[] = {
    {VX_DCMD_LD_GET_LIST, getList, kReadsOnly}, {VX_DCMD_LD_LIST_QUERY, listQuery, kReadsOnly},
    {VX_DCMD_LD_GET_INFO, getInfo, kReadsOnly}, {VX_DCMD_LD_GET_PROPERTIES, getProperties, kReadsOnly},
    {VX_DCMD_LD_SET_PROPERTIES, setProperties}, {VX_DCMD_LD_DELETE, deleteLd},
};

}  // namespace

// The LD a mailbox names by its reference (bytes 0 to 3); a stale sequence number names none.
uint32_t ldByReference(Context& c, json** out) {
    uint32_t ref = c.mboxWord(0);
    json* ld = findLd(c.ctrl, ldReferenceTarget(ref));
    if (ld == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    if (num(*ld, "seqNum") != ldReferenceSeqNum(ref)) return VX_STAT_INVALID_ARGUMENTS;
    *out = ld;
    return VX_STAT_OK;
}

const HandlerFamily ldHandlers = {"logical drive", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

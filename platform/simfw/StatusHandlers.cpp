// Controller status queries and pass-through LD records: the foreign
// configuration count, SSD-cache associations, snapshot and view heads, and the LD-to-VF maps
// (kept as the controller was given them).
#include <cstring>
#include <string>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/LdRecords.h"
#include "platform/simfw/ConfigRules.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// SSD-cache associations: the list of the SSD-cache VD that answers for the target id (its own,
// the pool an ordinary VD belongs to, 255 the first one's; empty without one), ids from byte 11,
// the whole list at least 16 bytes long.
uint32_t sscdTargetIds(Context& c) {
    const json* pool = sscPoolOf(c.ctrl, c.mboxByte(0));
    std::vector<uint8_t> ids;
    if (pool != nullptr) ids = sscIds(*pool);
    std::vector<uint8_t> reply(kLdTargetIdListIds + ids.size() < 16 ? 16 : kLdTargetIdListIds + ids.size(), 0);
    VX_LD_TARGETID_LIST head;
    std::memset(&head, 0, sizeof(head));
    head.size = static_cast<uint32_t>(reply.size());
    head.count = static_cast<uint32_t>(ids.size());
    std::memcpy(reply.data(), &head, sizeof(head.size) + sizeof(head.count));
    if (!ids.empty()) std::memcpy(reply.data() + kLdTargetIdListIds, ids.data(), ids.size());
    return c.reply(reply.data(), reply.size());
}

// Snapshot information and view lists: heads with no entries.
uint32_t emptyHead(Context& c) {
    std::vector<uint8_t> reply(c.request.length, 0);
    return c.reply(reply.data(), reply.size());
}

// An LD-to-VF record leads with its own length, which must fit the command.
bool ownLength(const Context& c, uint32_t* out) {
    if (c.request.data == nullptr || c.request.length < 4) return false;
    std::memcpy(out, c.request.data, sizeof(*out));
    return *out >= 4 && *out <= c.request.length;
}

std::string mapMember(const Context& c) { return "vfMap" + std::to_string(c.mboxByte(0)); }

// A read fills the caller's whole buffer and puts its length in front.
uint32_t getRecord(Context& c, const std::string& member) {
    uint32_t length = c.request.length;
    if (c.request.data == nullptr || length < 4) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<uint8_t> record(length, 0);
    loadRecord(c.ctrl, member.c_str(), record.data(), record.size());
    std::memcpy(record.data(), &length, sizeof(length));
    return c.reply(record.data(), record.size());
}

uint32_t setRecord(Context& c, const std::string& member) {
    uint32_t length = 0;
    if (!ownLength(c, &length)) return VX_STAT_INVALID_ARGUMENTS;
    storeRecord(c.ctrl, member.c_str(), c.request.data, length);
    c.changed();
    return VX_STAT_OK;
}

uint32_t getVfMap(Context& c) { return getRecord(c, mapMember(c)); }
uint32_t setVfMap(Context& c) {
    if (findLd(c.ctrl, c.mboxByte(0)) == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    return setRecord(c, mapMember(c));
}
uint32_t getAffiliation(Context& c) { return getRecord(c, "vfAffiliation"); }
uint32_t setAffiliation(Context& c) { return setRecord(c, "vfAffiliation"); }

const HandlerRow rows[] = {
    {VX_DCMD_LD_SSCD_TARGET_IDS_GET, sscdTargetIds, kReadsOnly},
    {VX_DCMD_LD_SNAPSHOT_INFO_GET, emptyHead, kReadsOnly},
    {VX_DCMD_LD_VIEW_LIST_GET, emptyHead, kReadsOnly},
    {VX_DCMD_LD_VF_MAP_GET, getVfMap, kReadsOnly},
    {VX_DCMD_LD_VF_MAP_SET, setVfMap},
    {VX_DCMD_LD_VF_AFFILIATION_GET, getAffiliation, kReadsOnly},
    {VX_DCMD_LD_VF_AFFILIATION_SET, setAffiliation},
};

}  // namespace

const HandlerFamily statusHandlers = {"status and LD maps", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

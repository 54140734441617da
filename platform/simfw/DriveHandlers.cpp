// Drives: the drive list (with the enclosure devices), the system-drive list, drive info and
// drive state changes.
#include <cstring>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/ForeignModel.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/HotSpares.h"
#include "platform/simfw/Index.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const json& listOf(const json& ctrl, const char* list) {
    static const json empty = json::array();
    return ctrl.contains(list) && ctrl[list].is_array() ? ctrl[list] : empty;
}

VX_PD_ADDRESS addressOf(const json& drive) {
    VX_PD_ADDRESS a;
    std::memset(&a, 0, sizeof(a));
    a.deviceId = static_cast<uint16_t>(num(drive, "deviceId"));
    uint64_t encl = num(drive, "enclosure", 0xFFFF);
    a.enclDeviceId = static_cast<uint16_t>(encl);
    a.enclIndex = encl == 0xFFFF ? 0xFF : 0;
    a.slotNumber = static_cast<uint8_t>(num(drive, "slot"));
    a.scsiDevType = kScsiDevDisk;
    return a;
}

// The device's two SAS addresses, at entry bytes 8 and 16.
void putSasAddresses(const json& device, VX_PD_ADDRESS* a) {
    uint64_t first = num(device, "sasAddress"), second = num(device, "sasAddress2");
    std::memcpy(reinterpret_cast<uint8_t*>(a) + 8, &first, sizeof(first));
    std::memcpy(reinterpret_cast<uint8_t*>(a) + 16, &second, sizeof(second));
}

std::vector<uint8_t> listRecord(const std::vector<VX_PD_ADDRESS>& entries) {
    std::vector<uint8_t> reply(sizeof(VX_PD_LIST) + entries.size() * sizeof(VX_PD_ADDRESS));
    VX_PD_LIST head = {static_cast<uint32_t>(reply.size()), static_cast<uint32_t>(entries.size())};
    std::memcpy(reply.data(), &head, sizeof(head));
    if (!entries.empty()) std::memcpy(reply.data() + sizeof(head), entries.data(), entries.size() * sizeof(entries[0]));
    return reply;
}

uint32_t replyList(Context& c, const std::vector<VX_PD_ADDRESS>& entries) {
    const std::vector<uint8_t> reply = listRecord(entries);
    return c.reply(reply.data(), reply.size());
}

// The enclosures, then the drives.
std::vector<uint8_t> buildList(const json& ctrl) {
    std::vector<VX_PD_ADDRESS> entries;
    for (const json& e : listOf(ctrl, "enclosures")) {
        VX_PD_ADDRESS a;
        std::memset(&a, 0, sizeof(a));
        a.deviceId = static_cast<uint16_t>(num(e, "deviceId"));
        a.enclDeviceId = a.deviceId;
        a.slotNumber = 0xFF;
        a.scsiDevType = kScsiDevEnclosure;
        putSasAddresses(e, &a);
        entries.push_back(a);
    }
    for (const json& d : listOf(ctrl, "drives")) {
        VX_PD_ADDRESS a = addressOf(d);
        putSasAddresses(d, &a);
        entries.push_back(a);
    }
    return listRecord(entries);
}

uint32_t getList(Context& c) {
    std::vector<uint8_t> scratch;
    const std::vector<uint8_t>& reply =
        keptRecord(c.ctrl, kDriveListRecord, &scratch, [&] { return buildList(c.ctrl); });
    return c.reply(reply.data(), reply.size());
}

// Query type 0: the system (JBOD) drives.
uint32_t listQuery(Context& c) {
    std::vector<VX_PD_ADDRESS> entries;
    if (c.mboxByte(0) == 0)
        for (const json& d : listOf(c.ctrl, "drives"))
            if (driveFwState(d) == kPdSystem) entries.push_back(addressOf(d));
    return replyList(c, entries);
}

uint32_t getInfo(Context& c) {
    uint16_t id = c.mboxU16(0);
    CtrlIndex* x = indexOf(c.ctrl);
    if (x != nullptr) {
        const auto kept = x->pdInfos.find(id);
        if (kept != x->pdInfos.end()) return c.reply(&kept->second, sizeof(kept->second));
    }
    _VX_PD_INFO info;
    json* d = findDrive(c.ctrl, id);
    if (d != nullptr) {
        buildPdInfo(c.ctrl, *d, &info);
    } else {
        json* e = findEnclosure(c.ctrl, id);
        if (e == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
        buildEnclosurePdInfo(*e, &info);
    }
    if (x != nullptr) x->pdInfos.emplace(id, info);
    return c.reply(&info, sizeof(info));
}

// Which state changes the firmware takes: from a state to the requested one.
struct Transition {
    uint16_t from, to;
    bool member;  // the drive must (true) or must not (false) be in an array
};
const Transition transitions[] = {
    {kPdOffline, kPdOnline, true},
    {kPdOnline, kPdOffline, true},
    {kPdUnconfiguredBad, kPdUnconfiguredGood, false},
    {kPdSystem, kPdUnconfiguredGood, false},
    {kPdUnconfiguredGood, kPdUnconfiguredBad, false},
    {kPdUnconfiguredGood, kPdSystem, false},
};

uint32_t setState(Context& c) {
    uint32_t ref = c.mboxWord(0);
    uint16_t to = static_cast<uint16_t>(c.mboxWord(1));
    json* d = findDrive(c.ctrl, ref & 0xFFFF);
    if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
    if (num(*d, "seqNum") != (ref >> 16)) return VX_STAT_INVALID_ARGUMENTS;
    uint16_t from = driveFwState(*d);
    // A drive of a foreign configuration is that configuration's until it is imported or cleared.
    if (to == kPdSystem && isForeignDrive(c.ctrl, ref & 0xFFFF)) return VX_STAT_RESOURCE_IN_USE;
    // The drive of an LD exposed as a JBOD is the host's JBOD, not a member the user may take out.
    bool member = arrayOfDrive(c.ctrl, ref & 0xFFFF) != nullptr && !inExposedLd(c.ctrl, ref & 0xFFFF);
    for (const Transition& t : transitions) {
        if (t.to != to || t.from != from || t.member != member) continue;
        LdStateWatch watch(c.ctrl);
        // A drive's sequence number moves on with each change of its configuration.
        changeDriveState(c.ctrl, *d, to, true);
        watch.log(c.ctrl);
        // A member taken offline copies no more and is stood in for by a hot spare.
        if (to == kPdOffline) {
            copyPartnerLeaves(c.ctrl, *d);
            memberLeft(c.ctrl, ref & 0xFFFF);
        }
        // A drive made good again replaces the member it was: a spare standing in copies back.
        if (from == kPdUnconfiguredBad && to == kPdUnconfiguredGood) {
            markReplaced(c.ctrl, ref & 0xFFFF);
            followCopybacks(c.ctrl);
        }
        c.changed();
        return VX_STAT_OK;
    }
    for (const Transition& t : transitions)
        if (t.to == to) return VX_STAT_WRONG_STATE;
    return VX_STAT_INVALID_ARGUMENTS;
}

// Spin-up: each named drive comes to full power (power state 0). A drive whose "spinUpStatus"
// is set (85 or 86, not ready yet) answers that status once, and the command changes nothing.
uint32_t spinUp(Context& c) {
    VX_PD_SPIN_UP head;
    if (!c.take(&head, sizeof(head)) || head.size > c.request.length || head.size < kPdSpinUpIds ||
        head.count > (head.size - kPdSpinUpIds) / 2)
        return VX_STAT_INVALID_ARGUMENTS;
    std::vector<json*> drives;
    for (uint32_t i = 0; i < head.count; ++i) {
        uint16_t id;
        std::memcpy(&id, c.request.data + kPdSpinUpIds + 2 * i, sizeof(id));
        json* d = findDrive(c.ctrl, id);
        if (d == nullptr) return VX_STAT_DEVICE_NOT_FOUND;
        drives.push_back(d);
    }
    for (json* d : drives)
        if (d->contains("spinUpStatus")) {
            uint32_t status = static_cast<uint32_t>(num(*d, "spinUpStatus"));
            d->erase("spinUpStatus");
            c.changed();
            return status;
        }
    for (json* d : drives) (*d)["powerState"] = 0;
    if (!drives.empty()) c.changed();
    return c.reply(&head, sizeof(head));
}

const HandlerRow rows[] = {
    {VX_DCMD_PD_SPIN_UP, spinUp, kKeepsConfiguration},
    {VX_DCMD_PD_GET_LIST, getList, kReadsOnly},
    {VX_DCMD_PD_LIST_QUERY, listQuery, kReadsOnly},
    {VX_DCMD_PD_GET_INFO, getInfo, kReadsOnly},
    {VX_DCMD_PD_STATE_SET, setState},
};

}  // namespace

const HandlerFamily driveHandlers = {"drive", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

// Enclosures: the classic list (at most 32 entries) and, with mailbox byte 0 = 1, the extended one.
#include <cstring>
#include <vector>

#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/Enclosure.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Index.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// Takes the count from the controller's index when there is one, where an enclosure without an
// entry has no drives, and otherwise scans the drives. A drive that names no enclosure counts
// under 0xFFFF.
uint8_t drivesIn(const json& ctrl, uint64_t enclosure) {
    unsigned n = 0;
    if (const CtrlIndex* x = indexOf(ctrl)) {
        const auto it = x->drivesPerEnclosure.find(enclosure);
        if (it != x->drivesPerEnclosure.end()) n = it->second;
    } else if (ctrl.contains("drives")) {
        for (const json& d : ctrl["drives"])
            if (num(d, "enclosure", 0xFFFF) == enclosure) ++n;
    }
    // The entry holds the count in one byte, so 300 drives are reported as 255 instead of wrapping
    // to 44.
    return static_cast<uint8_t>(n > 255 ? 255 : n);
}

// The members both entry forms share, from the enclosure's state.
template <class Entry>
void fillEntry(const json& ctrl, const json& e, Entry* out) {
    out->deviceId = static_cast<uint16_t>(num(e, "deviceId"));
    out->psCount = static_cast<uint8_t>(num(e, "powerSupplies"));
    out->fanCount = static_cast<uint8_t>(num(e, "fans"));
    out->tempSensorCount = static_cast<uint8_t>(num(e, "temperatureSensors"));
    out->alarmCount = static_cast<uint8_t>(num(e, "alarms"));
    out->simCount = static_cast<uint8_t>(num(e, "sims"));
    out->faultState = static_cast<uint8_t>(num(e, "faulty"));
    out->enclType = static_cast<uint8_t>(num(e, "type", 2));
    out->position = static_cast<uint8_t>(num(e, "position", 1));
    out->connectorIndex = static_cast<uint8_t>(num(e, "connector", 0));
    // Counts by the id just stored, already narrowed to 16 bits, so this has to follow the
    // deviceId assignment.
    out->driveCount = drivesIn(ctrl, out->deviceId);
}

uint32_t classicList(Context& c, const json& enclosures) {
    VX_ENCL_LIST list;
    std::memset(&list, 0, sizeof(list));
    for (const json& e : enclosures) {
        // The classic reply has a fixed size: enclosures past the limit are left out and count
        // stops at the limit.
        if (list.count == kMaxClassicEnclosures) break;
        VX_ENCL_ENTRY& out = list.encl[list.count++];
        out.slotCount = static_cast<uint8_t>(num(e, "slots"));
        fillEntry(c.ctrl, e, &out);
        // Copies what fillEntry stored, so it must come after that call.
        out.needsAttention = out.faultState;
    }
    return c.reply(&list, sizeof(list));
}

uint32_t extendedList(Context& c, const json& enclosures) {
    std::vector<uint8_t> reply(sizeof(VX_ENCL_EXT_LIST) + enclosures.size() * sizeof(VX_ENCL_EXT_ENTRY));
    // The first field is the byte length of the entries without the header, the second their
    // number.
    VX_ENCL_EXT_LIST head = {static_cast<uint32_t>(reply.size() - sizeof(VX_ENCL_EXT_LIST)),
                             static_cast<uint32_t>(enclosures.size())};
    std::memcpy(reply.data(), &head, sizeof(head));
    size_t at = sizeof(head);
    for (const json& e : enclosures) {
        VX_ENCL_EXT_ENTRY out;
        // Fields that nothing below sets go out as zero.
        std::memset(&out, 0, sizeof(out));
        out.length = sizeof(out);
        out.slotCount = static_cast<uint16_t>(num(e, "slots"));
        fillEntry(c.ctrl, e, &out);
        out.subtype = static_cast<uint8_t>(num(e, "subtype"));
        // The entry is built apart and copied in, so its offset in the byte buffer needs no
        // alignment.
        std::memcpy(reply.data() + at, &out, sizeof(out));
        at += sizeof(out);
    }
    return c.reply(reply.data(), reply.size());
}

uint32_t getList(Context& c) {
    static const json none = json::array();
    // A controller without the member gets an empty list rather than an error. The static array
    // outlives the call, so the reference stays valid.
    const json& enclosures = c.ctrl.contains("enclosures") ? c.ctrl["enclosures"] : none;
    // Any value but 1 gets the classic form. The extended form is refused as an unknown opcode
    // unless the controller info announces support for it.
    if (c.mboxByte(0) != 1) return classicList(c, enclosures);
    VX_CTRL_INFO info = buildCtrlInfo(c.ctrl);
    if (!ctrlInfoBit(info, kCtrlInfo_supportExtEnclosure)) return VX_STAT_INVALID_OPCODE;
    return extendedList(c, enclosures);
}

const HandlerRow rows[] = {
    {VX_DCMD_ENCL_GET_LIST, getList, kReadsOnly},
};

}  // namespace

const HandlerFamily enclosureHandlers = {"enclosure", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

// Controller records: info, properties (64 and 128 bytes), BIOS data, manufacturing defaults and
// page, OEM information.
#include <cstring>

#include "firmware/CtrlInfo.h"
#include "firmware/CtrlProps.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/HotSpares.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// A set logs each rate it moved, then the change of the properties.
void logPropertyChanges(json& ctrl, const VX_CTLR_PROP& before, const VX_CTLR_PROP& after) {
    // Pairs each rate field with its event code through a pointer to member, so one loop serves
    // them all. A rate missing from this table would change without an event of its own, and the
    // row order is the order of the events.
    const struct {
        uint8_t VX_CTLR_PROP::*rate;
        uint32_t code;
    } rates[] = {{&VX_CTLR_PROP::bgiRate, kEvtBgiRateChanged},
                 {&VX_CTLR_PROP::ccRate, kEvtCcRateChanged},
                 {&VX_CTLR_PROP::patrolReadRate, kEvtPatrolReadRateChanged},
                 {&VX_CTLR_PROP::rebuildRate, kEvtRebuildRateChanged},
                 {&VX_CTLR_PROP::reconRate, kEvtReconRateChanged}};
    // Example: a set that moves only rebuildRate from 30 to 50 logs one rate event carrying 50,
    // then the general one.
    for (const auto& r : rates)
        if (before.*r.rate != after.*r.rate) logRate(ctrl, r.code, after.*r.rate);
    // Logged even when no rate moved.
    logControllerEvent(ctrl, kEvtCtrlPropertiesChanged);
}

uint32_t getInfo(Context& c) {
    VX_CTRL_INFO info = buildCtrlInfo(c.ctrl);
    return c.reply(&info, sizeof(info));
}

// Only the value 1 selects the long form; any other value is handled as the short form, not
// refused.
bool extendedForm(Context& c) { return c.mboxByte(0) == 1; }

// Reads the bit from the same built record that getInfo answers, so both tell the caller the same
// thing.
bool extendedSupported(const json& ctrl) {
    VX_CTRL_INFO info = buildCtrlInfo(ctrl);
    return ctrlInfoBit(info, kCtrlInfo_supportExtendedCtrlProperty);
}

uint32_t getProperties(Context& c) {
    VX_CTLR_PROP_EXT prop;
    loadRecord(c.ctrl, "properties", &prop.base, sizeof(prop.base));
    // The short form is answered before the support check, so it works on every controller.
    if (!extendedForm(c)) return c.reply(&prop.base, sizeof(prop.base));
    if (!extendedSupported(c.ctrl)) return VX_STAT_INVALID_OPCODE;
    VX_CTLR_PROP_EXT stored;
    loadRecord(c.ctrl, "extendedProperties", &stored, sizeof(stored));
    // Only the part after the base is copied. The base inside "extendedProperties" dates from the
    // last long write, and a later short write updates "properties" alone.
    std::memcpy(reinterpret_cast<uint8_t*>(&prop) + sizeof(prop.base),
                reinterpret_cast<uint8_t*>(&stored) + sizeof(stored.base), sizeof(prop) - sizeof(prop.base));
    return c.reply(&prop, sizeof(prop));
}

uint32_t setProperties(Context& c) {
    VX_CTLR_PROP_EXT prop;
    bool ext = extendedForm(c);
    if (ext && !extendedSupported(c.ctrl)) return VX_STAT_INVALID_OPCODE;
    // A short write fills only the base, so the rest of prop may be used only when ext is set.
    if (!c.take(&prop, ext ? sizeof(prop) : sizeof(prop.base))) return VX_STAT_INVALID_ARGUMENTS;
    // Each write moves the sequence number on, so a stale copy is told from the current one.
    VX_CTLR_PROP current;
    loadRecord(c.ctrl, "properties", &current, sizeof(current));
    // Replaces whatever number the caller sent; the cast wraps 65535 to 0.
    prop.base.seqNum = static_cast<uint16_t>(current.seqNum + 1);
    storeRecord(c.ctrl, "properties", &prop.base, sizeof(prop.base));
    if (ext) storeRecord(c.ctrl, "extendedProperties", &prop, sizeof(prop));
    logPropertyChanges(c.ctrl, current, prop.base);
    // Runs after the store: the new properties are already in the state, and the old ones are
    // passed in from current.
    retimeOperations(c.ctrl, reinterpret_cast<const uint8_t*>(&current));
    // Auto-rebuild turned on (byte 19 cleared): the arrays that lack a member take their spares now.
    if (current.autoRbldState != 0 && prop.base.autoRbldState == 0) rebuildOntoSpares(c.ctrl);
    c.changed();
    return VX_STAT_OK;
}

uint32_t getBios(Context& c) {
    VX_BIOS_DATA bios;
    loadRecord(c.ctrl, "bios", &bios, sizeof(bios));
    // Worked out on every read, so the answer does not depend on the checksum held in the state.
    bios.checksum = biosChecksum(bios);
    return c.reply(&bios, sizeof(bios));
}

uint32_t setBios(Context& c) {
    VX_BIOS_DATA bios;
    // The order matters: the checksum is tested only once take has filled the record.
    if (!c.take(&bios, sizeof(bios)) || !biosChecksumValid(bios)) return VX_STAT_INVALID_ARGUMENTS;
    storeRecord(c.ctrl, "bios", &bios, sizeof(bios));
    c.changed();
    return VX_STAT_OK;
}

uint32_t getMfcDefaults(Context& c) {
    VX_MFC_DEFAULTS mfc;
    loadRecord(c.ctrl, "mfcDefaults", &mfc, sizeof(mfc));
    return c.reply(&mfc, sizeof(mfc));
}

uint32_t setMfcDefaults(Context& c) {
    VX_MFC_DEFAULTS mfc;
    if (!c.take(&mfc, sizeof(mfc))) return VX_STAT_INVALID_ARGUMENTS;
    // Replaces the whole record, including the sasAddress that setSasAddress in
    // CtrlDataHandlers.cpp writes into it.
    storeRecord(c.ctrl, "mfcDefaults", &mfc, sizeof(mfc));
    c.changed();
    return VX_STAT_OK;
}

// Day sits in bits 0-4, month in 5-8, year in 9-15. Day 15, month 6, year 24 gives 15 + 192 +
// 12288 = 12495. The year keeps seven bits, so 2024 would pack as 104.
uint16_t packedDate(const json& date) {
    return static_cast<uint16_t>((num(date, "day") & 0x1F) | ((num(date, "month") & 0x0F) << 5) |
                                 ((num(date, "year") & 0x7F) << 9));
}

uint32_t getMfg(Context& c) {
    VX_MFC_MFG mfg;
    // Fields not set below answer as zero.
    std::memset(&mfg, 0, sizeof(mfg));
    const json& profile = memberOf(c.ctrl, "profile");
    const json& m = memberOf(profile, "manufacturing");
    mfg.mfgDate = packedDate(memberOf(m, "date"));
    mfg.reworkDate = packedDate(memberOf(m, "reworkDate"));
    putText(mfg.serialNumber, sizeof(mfg.serialNumber), text(m, "serialNumber"), false);
    putText(mfg.revision, sizeof(mfg.revision), text(m, "revision"), false);
    return c.reply(&mfg, sizeof(mfg));
}

uint32_t getOemInfo(Context& c) {
    VX_OEM_INFO oem;
    std::memset(&oem, 0, sizeof(oem));
    oem.oemId = static_cast<uint8_t>(num(c.ctrl, "oemId"));
    return c.reply(&oem, sizeof(oem));
}

// A handler that starts to write the state must lose its kReadsOnly mark.
const HandlerRow rows[] = {
    {VX_DCMD_CTRL_GET_INFO, getInfo, kReadsOnly},
    {VX_DCMD_CTRL_PROPERTIES_GET, getProperties, kReadsOnly},
    {VX_DCMD_CTRL_PROPERTIES_SET, setProperties},
    {VX_DCMD_CTRL_BIOS_DATA_GET, getBios, kReadsOnly},
    {VX_DCMD_CTRL_BIOS_DATA_SET, setBios},
    {VX_DCMD_CTRL_MFC_DEFAULTS_GET, getMfcDefaults, kReadsOnly},
    {VX_DCMD_CTRL_MFC_DEFAULTS_SET, setMfcDefaults},
    {VX_DCMD_CTRL_MFC_MFG_GET, getMfg, kReadsOnly},
    {VX_DCMD_CTRL_OEM_INFO_GET, getOemInfo, kReadsOnly},
};

}  // namespace

// The count follows the array, so a new row needs no change here.
const HandlerFamily controllerHandlers = {"controller", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

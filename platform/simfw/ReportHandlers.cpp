// Controller records the controller reports read: alarm, image component lists, the flash
// information query, PCI slot, second manufacturing page, personality, patrol-read and
// consistency-check schedules; and the profile's overrides of the controller info.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// The alarm: "present" false (or absent) means no alarm hardware; "state" 0 off, 1 on, 2 silenced.
uint32_t getAlarm(Context& c) {
    const json& alarm = memberOf(c.ctrl, "alarm");
    if (!alarm.is_object() || !alarm.value("present", false)) return VX_STAT_NOT_PRESENT;
    uint8_t state = static_cast<uint8_t>(num(alarm, "state"));
    return c.reply(&state, sizeof(state));
}

uint32_t setAlarm(Context& c, uint8_t state) {
    const json& alarm = memberOf(c.ctrl, "alarm");
    if (!alarm.is_object() || !alarm.value("present", false)) return VX_STAT_NOT_PRESENT;
    c.ctrl["alarm"]["state"] = state;
    c.changed();
    return VX_STAT_OK;
}

uint32_t alarmDisable(Context& c) { return setAlarm(c, 0); }
uint32_t alarmEnable(Context& c) { return setAlarm(c, 1); }
uint32_t alarmSilence(Context& c) { return setAlarm(c, 2); }

// Component lists of the profile: "components" (active), "pendingComponents", "backupComponents".
uint32_t getComponents(Context& c) {
    static const char* const lists[] = {"components", "pendingComponents", "backupComponents"};
    uint8_t select = c.mboxByte(0);
    if (select > 2) return VX_STAT_INVALID_ARGUMENTS;
    const json& list = memberOf(profileOf(c.ctrl), lists[select]);
    std::vector<VX_IMAGE_COMPONENT> entries;
    if (list.is_array())
        for (const json& comp : list) {
            VX_IMAGE_COMPONENT e;
            std::memset(&e, 0, sizeof(e));
            putText(e.name, sizeof(e.name), text(comp, "name"), false);
            putText(e.version, sizeof(e.version), text(comp, "version"));
            entries.push_back(e);
        }
    // Total size and count, then the entries; the reply is cut to what was asked for.
    std::vector<uint8_t> reply(8 + entries.size() * sizeof(VX_IMAGE_COMPONENT), 0);
    uint32_t count = static_cast<uint32_t>(entries.size());
    uint32_t total = static_cast<uint32_t>(reply.size());
    std::memcpy(reply.data(), &total, 4);
    std::memcpy(reply.data() + 4, &count, 4);
    if (!entries.empty()) std::memcpy(reply.data() + 8, entries.data(), entries.size() * sizeof(VX_IMAGE_COMPONENT));
    // The header request is 80 bytes; the list request carries the entries from its start.
    if (c.request.length != 80 && !entries.empty())
        return c.reply(reply.data() + 8, entries.size() * sizeof(VX_IMAGE_COMPONENT));
    return c.reply(reply.data(), reply.size());
}

// Mailbox byte 0 = 1 is the query; byte 0 = 0 erases the backup flash, which is recorded.
uint32_t flashErase(Context& c) {
    const json& profile = profileOf(c.ctrl);
    if (c.mboxByte(0) == 0) {
        c.ctrl["flashErases"] = num(c.ctrl, "flashErases") + 1;
        c.changed();
    }
    uint8_t reply[24] = {};
    uint64_t size = num(profile, "backupFlashMB");
    uint64_t badBlocks = num(profile, "flashBadBlocks");
    std::memcpy(reply, &size, sizeof(size));
    std::memcpy(reply + 8, &badBlocks, sizeof(badBlocks));
    reply[16] = static_cast<uint8_t>(num(profile, "flashBlockSize", 64));
    return c.reply(reply, sizeof(reply));
}

// Only a mailbox byte 0 of 0 erases; any other reads the flash's figures.
bool readsUnlessErasing(const uint8_t* mbox) { return mbox[0] != 0; }

uint32_t getPciSlot(Context& c) {
    uint8_t reply[64] = {};
    reply[0] = static_cast<uint8_t>(num(profileOf(c.ctrl), "pciSlot"));
    return c.reply(reply, sizeof(reply));
}

uint32_t getMfg2(Context& c) {
    char reply[32] = {};
    putText(reply, sizeof(reply), text(memberOf(profileOf(c.ctrl), "manufacturing"), "batteryFru"), false);
    return c.reply(reply, sizeof(reply));
}

// "personalityRecord" (hex) gives the whole record: requested personality, switch pairs.
uint32_t getPersonality(Context& c) {
    uint8_t reply[24] = {};
    loadRecord(c.ctrl, "personalityRecord", reply, sizeof(reply));
    reply[0] = static_cast<uint8_t>(num(profileOf(c.ctrl), "personality", reply[0] != 0 ? reply[0] : 0x01));
    return c.reply(reply, sizeof(reply));
}

// "powerMilliwatts": the controller's power draw; a controller without the sensor answers
// that the component is not present.
uint32_t getPowerMonitor(Context& c) {
    const json& p = profileOf(c.ctrl);
    if (!p.contains("powerMilliwatts")) return VX_STAT_NOT_PRESENT;
    uint8_t reply[44] = {};
    uint16_t power = static_cast<uint16_t>(num(p, "powerMilliwatts"));
    std::memcpy(reply + 16, &power, sizeof(power));
    return c.reply(reply, sizeof(reply));
}

// A schedule record: the long form, or the 120-byte form (mailbox byte 0 = 1) with the times at 104.
// A record written since (`stored`, in the form asked for) is answered as written.
uint32_t schedule(Context& c, const char* name, size_t longSize, size_t longAt, const char* stored) {
    const json& s = memberOf(profileOf(c.ctrl), name);
    bool shortForm = c.mboxByte(0) == 1;
    std::vector<uint8_t> reply(shortForm ? 120 : longSize, 0);
    const json& written = memberOf(profileOf(c.ctrl), stored);
    if (written.is_string() && written.get<std::string>().size() == 2 * reply.size()) {
        loadRecord(c.ctrl, stored, reply.data(), reply.size());
        return c.reply(reply.data(), reply.size());
    }
    size_t at = shortForm ? 104 : longAt;
    reply[0] = static_cast<uint8_t>(num(s, "mode"));
    uint32_t next = static_cast<uint32_t>(num(s, "nextStart"));
    uint32_t interval = static_cast<uint32_t>(num(s, "interval"));
    std::memcpy(reply.data() + at, &next, 4);
    std::memcpy(reply.data() + at + 4, &interval, 4);
    return c.reply(reply.data(), reply.size());
}

uint32_t getPatrolRead(Context& c) { return schedule(c, "patrolRead", 208, 196, "patrolReadRecord"); }
uint32_t getCcSchedule(Context& c) { return schedule(c, "consistencyCheck", 168, 152, "ccScheduleRecord"); }

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_ALARM_GET, getAlarm, kReadsOnly},
    {VX_DCMD_CTRL_ALARM_ENABLE, alarmEnable},
    {VX_DCMD_CTRL_ALARM_DISABLE, alarmDisable},
    {VX_DCMD_CTRL_ALARM_SILENCE, alarmSilence},
    {VX_DCMD_CTRL_FLASH_COMP_INFO_GET, getComponents, kReadsOnly},
    {VX_DCMD_CTRL_FLASH_ERASE, flashErase, kKeepsConfiguration, readsUnlessErasing},
    {VX_DCMD_CTRL_BIOS_010C0700, getPciSlot, kReadsOnly},
    {VX_DCMD_CTRL_MFC_MFG_2_GET, getMfg2, kReadsOnly},
    {VX_DCMD_CTRL_PERSONALITY_GET, getPersonality, kReadsOnly},
    {VX_DCMD_CTRL_PR_GET_PROPERTIES, getPatrolRead, kReadsOnly},
    {VX_DCMD_CTRL_CC_SCHED_GET_PROPERTIES, getCcSchedule, kReadsOnly},
    {VX_DCMD_CTRL_POWER_MONITOR_GET, getPowerMonitor, kReadsOnly},
};

}  // namespace

const HandlerFamily reportHandlers = {"controller reports", rows, sizeof(rows) / sizeof(rows[0])};

void applyProfileInfo(const json& ctrl, VX_CTRL_INFO& info) {
    const json& p = profileOf(ctrl);
    const json& pending = memberOf(p, "pendingComponents");
    uint32_t n = 0;
    if (pending.is_array())
        for (const json& comp : pending) {
            if (n == kMaxImageComponents) break;
            putText(info.pendingImageComponent[n].name, sizeof(info.pendingImageComponent[n].name), text(comp, "name"),
                    false);
            putText(info.pendingImageComponent[n].version, sizeof(info.pendingImageComponent[n].version),
                    text(comp, "version"));
            ++n;
        }
    info.pendingImageComponentCount = n;
    // "infoBytes": {"<offset>": "<hex bytes>"}: raw bytes of the record, for capability profiles.
    const json& raw = memberOf(p, "infoBytes");
    if (!raw.is_object()) return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&info);
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        if (!it.value().is_string()) continue;
        unsigned long offset = std::strtoul(it.key().c_str(), nullptr, 10);
        const std::string hex = it.value().get<std::string>();
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            size_t at = offset + i / 2;
            if (at >= sizeof(info)) break;
            bytes[at] = static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
        }
    }
}

}  // namespace simfw

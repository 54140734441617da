// Controller settings that the set command writes: the controller clock and the PCIe link
// configuration of the lane switches.
#include <algorithm>
#include <cstring>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwClock.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Clock.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

bool validClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
    static const uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 2000 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && leap ? 29 : days[month - 1]);
}

// The clock runs from the time set on (platform/simfw/Clock.h).
uint32_t setTime(Context& c) {
    uint8_t record[8] = {};
    if (c.request.length != sizeof(record) || !c.take(record, sizeof(record))) return VX_STAT_INVALID_ARGUMENTS;
    uint16_t year;
    std::memcpy(&year, record, sizeof(year));
    if (!validClock(year, record[2], record[3], record[4], record[5], record[6])) return VX_STAT_INVALID_ARGUMENTS;
    Calendar at;
    at.year = year;
    at.month = record[2];
    at.day = record[3];
    at.hour = record[4];
    at.minute = record[5];
    at.second = record[6];
    // The clock counts 32 bits of seconds: a later time is one it cannot hold.
    if (secondsSince2000(at) > fwclock::kLastSecond) return VX_STAT_INVALID_ARGUMENTS;
    setControllerClock(c.ctrl, at);
    logTimeSet(c.ctrl);
    c.changed();
    return VX_STAT_OK;
}

// "linkConfig": {"type", "current": [id per switch], "pending": [...], "configs": [{"id",
// "startLane", "widths": [...]}]}; a switch without an id holds 0xFF.
const uint32_t kRebootNeeded = 116;
const size_t kSwitches = 8;
const size_t kMaxLinkConfigs = 255;
const size_t kMaxLinks = 16;

void switchIds(const json& list, uint8_t* out) {
    for (size_t i = 0; i < kSwitches; ++i)
        out[i] =
            list.is_array() && i < list.size() && list[i].is_number() ? static_cast<uint8_t>(list[i].get<int>()) : 0xFF;
}

uint32_t getLinkConfig(Context& c) {
    const json& lc = memberOf(profileOf(c.ctrl), "linkConfig");
    const json& configs = memberOf(lc, "configs");
    const size_t count = configs.is_array() ? std::min(configs.size(), kMaxLinkConfigs) : 0;
    std::vector<uint8_t> record(48 + 32 * count, 0);
    record[4] = static_cast<uint8_t>(num(lc, "type") & 0x07);
    switchIds(memberOf(lc, "current"), &record[15]);
    switchIds(memberOf(lc, "pending"), &record[31]);
    record[47] = static_cast<uint8_t>(count);
    for (size_t n = 0; n < count; ++n) {
        uint8_t* entry = &record[48 + 32 * n];
        entry[0] = static_cast<uint8_t>(num(configs[n], "id"));
        entry[1] = static_cast<uint8_t>(num(configs[n], "startLane"));
        const json& widths = memberOf(configs[n], "widths");
        const size_t links = widths.is_array() ? std::min(widths.size(), kMaxLinks) : 0;
        entry[15] = static_cast<uint8_t>(links);
        for (size_t j = 0; j < links; ++j) entry[16 + j] = static_cast<uint8_t>(widths[j].get<int>());
    }
    return c.reply(record.data(), record.size());
}

// Only a homogeneous controller changes its links, and only to a configuration it lists; the
// change waits for the next restart.
uint32_t setLinkConfig(Context& c) {
    const json& lc = memberOf(profileOf(c.ctrl), "linkConfig");
    const uint8_t target = c.mboxByte(0), id = c.mboxByte(1);
    if (num(lc, "type") != 1 || (target != 0xFF && target >= kSwitches)) return VX_STAT_INVALID_ARGUMENTS;
    bool known = false;
    for (const json& config : memberOf(lc, "configs").is_array() ? memberOf(lc, "configs") : json::array())
        known = known || num(config, "id") == id;
    if (!known) return VX_STAT_INVALID_ARGUMENTS;
    uint8_t pending[kSwitches];
    switchIds(memberOf(lc, "pending"), pending);
    for (size_t i = 0; i < kSwitches; ++i)
        if (target == 0xFF || target == i) pending[i] = id;
    json list = json::array();
    for (size_t i = 0; i < kSwitches; ++i) list.push_back(pending[i]);
    c.ctrl["profile"]["linkConfig"]["pending"] = list;
    c.changed();
    return kRebootNeeded;
}

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_TIME_SET, setTime},
    {VX_DCMD_PCIE_LINK_CONFIG_GET, getLinkConfig, kReadsOnly},
    {VX_DCMD_PCIE_LINK_CONFIG_SET, setLinkConfig},
};

}  // namespace

const HandlerFamily ctrlSetHandlers = {"controller settings", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

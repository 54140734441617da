// The battery or backup module: status, capacity, design and properties; status 34 without one.
#include <cstring>

#include "firmware/Battery.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const json* battery(const Context& c) {
    return c.ctrl.contains("battery") && c.ctrl["battery"].is_object() ? &c.ctrl["battery"] : nullptr;
}

uint32_t getStatus(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    VX_BBU_STATUS s;
    std::memset(&s, 0, sizeof(s));
    s.batteryType = static_cast<uint8_t>(num(*b, "type", 5));
    s.temperature = static_cast<uint16_t>(num(*b, "temperature"));
    s.fwStatus = static_cast<uint32_t>(num(*b, "status"));
    return c.reply(&s, sizeof(s));
}

uint32_t getCapacity(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    VX_BBU_CAPACITY_INFO cap;
    std::memset(&cap, 0, sizeof(cap));
    cap.relativeStateOfCharge = static_cast<uint16_t>(num(*b, "chargePercent"));
    cap.remainingCapacity = static_cast<uint16_t>(num(*b, "remainingCapacity"));
    cap.fullChargeCapacity = static_cast<uint16_t>(num(*b, "fullChargeCapacity"));
    return c.reply(&cap, sizeof(cap));
}

uint32_t getDesign(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    VX_BBU_DESIGN_INFO d;
    std::memset(&d, 0, sizeof(d));
    putText(d.deviceName, sizeof(d.deviceName), text(*b, "deviceName"));
    d.transparentLearnSupport = 1;
    return c.reply(&d, sizeof(d));
}

uint32_t getProperties(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    VX_BBU_PROPERTIES p;
    std::memset(&p, 0, sizeof(p));
    p.autoLearnPeriod = static_cast<uint32_t>(num(*b, "autoLearnPeriod"));
    p.nextLearnTime = static_cast<uint32_t>(num(*b, "nextLearnTime"));
    p.autoLearnMode = static_cast<uint8_t>(num(*b, "autoLearnMode"));
    return c.reply(&p, sizeof(p));
}

uint32_t setProperties(Context& c) {
    if (battery(c) == nullptr) return VX_STAT_NOT_PRESENT;
    VX_BBU_PROPERTIES p;
    if (!c.take(&p, sizeof(p))) return VX_STAT_INVALID_ARGUMENTS;
    json& b = c.ctrl["battery"];
    b["autoLearnPeriod"] = p.autoLearnPeriod;
    b["nextLearnTime"] = p.nextLearnTime;
    b["autoLearnMode"] = p.autoLearnMode;
    c.changed();
    return VX_STAT_OK;
}

const HandlerRow rows[] = {
    {VX_DCMD_BBU_GET_STATUS, getStatus},         {VX_DCMD_BBU_GET_CAPACITY_INFO, getCapacity},
    {VX_DCMD_BBU_GET_DESIGN_INFO, getDesign},    {VX_DCMD_BBU_GET_PROPERTIES, getProperties},
    {VX_DCMD_BBU_SET_PROPERTIES, setProperties},
};

}  // namespace

const HandlerFamily batteryHandlers = {"battery", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

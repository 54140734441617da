// The battery or backup module: status, capacity, design, properties, learn cycle, sleep and seal,
// the mode list, the module's data pages, the gas-gauge word and the controller clock. Without a
// battery member the unit answers 34 (absent).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "firmware/Battery.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/BatteryPack.h"
#include "platform/simfw/Clock.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"
#include "platform/simfw/Schedules.h"

namespace simfw {

namespace {

// Returns null both when the member is missing and when it is not an object, so a handler that has
// passed this test can read the members without checking the shape again. The pointer looks into
// the controller's own state, not into a copy.
const json* battery(const Context& c) {
    return c.ctrl.contains("battery") && c.ctrl["battery"].is_object() ? &c.ctrl["battery"] : nullptr;
}

// A missing or misshapen part becomes a shared empty object, so callers can go straight to num()
// and text() with their defaults. It is static because a reference is returned and must outlive
// the call.
const json& part(const json& b, const char* name) {
    static const json empty = json::object();
    return b.contains(name) && b[name].is_object() ? b[name] : empty;
}

// Up to `size` bytes of a member holding a list of byte values.
void putBytes(uint8_t* field, size_t size, const json& b, const char* name) {
    // Without a list the field keeps what it held, which is why callers zero the whole record
    // first.
    if (!b.contains(name) || !b[name].is_array()) return;
    const json& list = b[name];
    // An entry that is not an unsigned number is skipped but still uses up its position, so later
    // bytes stay at their own offsets. Larger values keep their low 8 bits: 300 is stored as 44.
    for (size_t i = 0; i < size && i < list.size(); ++i)
        if (list[i].is_number_unsigned()) field[i] = static_cast<uint8_t>(list[i].get<uint64_t>());
}

uint8_t type(const json& b) { return static_cast<uint8_t>(num(b, "type", 5)); }

// The values a state gives, which hold while the pack rests: none through a learn cycle.
const json& atRest(const Pack& p, const json& given) {
    // Handing back an empty object through a learn cycle makes each lookup in it fall to the
    // caller's default, which is the value computed from the moving pack.
    static const json none = json::object();
    return p.learning ? none : given;
}

struct Charge {
    uint16_t relative;  // % of full charge
    uint16_t absolute;  // % of design capacity
};

// The charge in percent: at rest a given "chargePercent" (or the capacity's "relative") and the
// capacity's "absolute" (else 3 below the relative one given), otherwise from the capacities.
Charge chargeOf(const json& b, const Pack& p) {
    // Empty while learning, so the "absolute" lookup at the end then falls back to the computed
    // figure too.
    const json& k = atRest(p, part(b, "capacity"));
    const bool given = !p.learning && (b.contains("chargePercent") || k.contains("relative"));
    // "chargePercent" wins over the capacity's "relative" when both are given.
    const uint16_t relative =
        given ? static_cast<uint16_t>(num(b, "chargePercent", num(k, "relative"))) : percentOf(p.remaining, p.full);
    // A given 80 makes 77, and a given 2 makes 0: the test before the subtraction keeps the
    // unsigned value from wrapping round.
    const uint64_t absolute = given ? (relative >= 3 ? relative - 3 : 0) : percentOf(p.remaining, p.design);
    // At rest a given "absolute" wins even when the relative charge was computed from the
    // capacities.
    return {relative, static_cast<uint16_t>(num(k, "absolute", absolute))};
}

// A battery's gauge words of the status (bytes 32-45) from its charge: status code, relative
// charge, charger state and control, charging current, absolute charge, maximum error.
void gaugeDetail(const json& b, const Pack& p, uint8_t* detail, size_t size) {
    // Seven words of two bytes need 14 bytes. For a module the function leaves the detail bytes as
    // the caller zeroed them.
    if (type(b) == kBbuTypeModule || size < 14) return;
    const Charge charge = chargeOf(b, p);
    // The cap at 100 applies to this word only; getCapacity reports the same relative charge
    // uncapped.
    const uint16_t relative = std::min<uint16_t>(charge.relative, 100);
    // A discharging pack has a negative current, which this unsigned word shows as 0; the signed
    // value goes out in the status record's own current field.
    const uint16_t charging = static_cast<uint16_t>(p.current > 0 ? p.current : 0);
    const uint16_t words[7] = {0x00C0, relative, 0, 0, charging, charge.absolute, 1};
    // Bytes are written low first by hand, so the layout does not depend on the host: 0x00C0
    // becomes C0 then 00.
    for (size_t i = 0; i < 7; ++i) {
        detail[2 * i] = static_cast<uint8_t>(words[i]);
        detail[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
}

uint32_t getStatus(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    // The pack is taken at the host's clock, so two status reads during a learn cycle can differ
    // although no command came between them.
    const Pack p = packNow(*b, c.host.now());
    VX_BBU_STATUS s;
    std::memset(&s, 0, sizeof(s));
    s.batteryType = type(*b);
    s.batterySubType = static_cast<uint8_t>(num(*b, "subType"));
    // Voltage and current are limited to their field's range before the cast, since a plain cast
    // would wrap: 70000 becomes 65535, not 4464.
    s.voltage = static_cast<uint16_t>(std::min<uint64_t>(p.voltage, 0xFFFF));
    s.current = static_cast<int16_t>(std::max<int64_t>(std::min<int64_t>(p.current, INT16_MAX), INT16_MIN));
    s.temperature = static_cast<uint16_t>(num(*b, "temperature"));
    s.fwStatus = p.status;
    // A given "detail" list replaces the gauge words entirely, also for a module. If it is shorter
    // than the field, the remaining bytes stay zero and are not filled from the gauge.
    if (b->contains("detail"))
        putBytes(s.detail, sizeof(s.detail), *b, "detail");
    else
        gaugeDetail(*b, p, s.detail, sizeof(s.detail));
    s.retentionHours = static_cast<uint8_t>(num(*b, "retentionHours"));
    return c.reply(&s, sizeof(s));
}

uint32_t getCapacity(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    const json& k = part(*b, "capacity");
    VX_BBU_CAPACITY_INFO cap;
    std::memset(&cap, 0, sizeof(cap));
    const Pack p = packNow(*b, c.host.now());
    const Charge charge = chargeOf(*b, p);
    cap.relativeStateOfCharge = charge.relative;
    cap.absoluteStateOfCharge = charge.absolute;
    // Given times hold at rest; through a learn cycle they follow the pack.
    const json& given = atRest(p, k);
    cap.remainingCapacity = static_cast<uint16_t>(p.remaining);
    cap.fullChargeCapacity = static_cast<uint16_t>(p.full);
    cap.runTimeToEmpty = static_cast<uint16_t>(num(given, "runTimeToEmpty", minutesToEmpty(p)));
    cap.avgTimeToEmpty = static_cast<uint16_t>(num(given, "averageTimeToEmpty", minutesToEmpty(p)));
    cap.averageTimeToFull = static_cast<uint16_t>(num(given, "averageTimeToFull", minutesToFull(p)));
    // The counter and the alarms are read from the capacity part itself and not from `given`, so
    // they stay visible during a learn cycle. finishLearn in Background.cpp raises this count by
    // one when the cycle ends.
    cap.cycleCount = static_cast<uint16_t>(num(k, "cycleCount"));
    cap.maxError = static_cast<uint16_t>(num(k, "maxError"));
    cap.remainingCapacityAlarm = static_cast<uint16_t>(num(k, "remainingCapacityAlarm"));
    cap.remainingTimeAlarm = static_cast<uint16_t>(num(k, "remainingTimeAlarm"));
    return c.reply(&cap, sizeof(cap));
}

uint32_t getDesign(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    const json& d = part(*b, "design");
    VX_BBU_DESIGN_INFO r;
    std::memset(&r, 0, sizeof(r));
    // Day takes the bits from 0, month those from 5 and year those from 9. Day 15, month 6, year
    // 12 gives 15 + 192 + 6144 = 6351. The year is packed as stored, with no base year subtracted.
    r.mfgDate = static_cast<uint32_t>(num(d, "day") | (num(d, "month") << 5) | (num(d, "year") << 9));
    r.designCapacity = static_cast<uint16_t>(num(d, "capacity"));
    r.designVoltage = static_cast<uint16_t>(num(d, "voltage"));
    r.dataRevision = static_cast<uint16_t>(num(d, "dataRevision"));
    r.serialNumber = static_cast<uint16_t>(num(d, "serialNumber"));
    r.packStatConfig = static_cast<uint16_t>(num(d, "packStatConfig"));
    putText(r.mfgName, sizeof(r.mfgName), text(d, "manufacturer"), false);
    putText(r.deviceName, sizeof(r.deviceName), text(*b, "deviceName"), false);
    putText(r.deviceChemistry, sizeof(r.deviceChemistry), text(d, "chemistry"), false);
    r.designMode = static_cast<uint8_t>(num(d, "designMode"));
    // Reported as supported unless the design part says otherwise.
    r.transparentLearnSupport = static_cast<uint8_t>(num(d, "transparentLearn", 1));
    putText(r.moduleVersion, sizeof(r.moduleVersion), text(d, "moduleVersion"), false);
    r.appData = static_cast<uint8_t>(num(d, "appData"));
    return c.reply(&r, sizeof(r));
}

uint32_t getProperties(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    VX_BBU_PROPERTIES p;
    std::memset(&p, 0, sizeof(p));
    p.autoLearnPeriod = static_cast<uint32_t>(num(*b, "autoLearnPeriod"));
    p.nextLearnTime = static_cast<uint32_t>(num(*b, "nextLearnTime"));
    p.learnDelayInterval = static_cast<uint8_t>(num(*b, "learnDelayInterval"));
    p.autoLearnMode = static_cast<uint8_t>(num(*b, "autoLearnMode"));
    p.bbuMode = static_cast<uint8_t>(num(*b, "bbuMode"));
    // finishLearn stores this time when a learn cycle completes. setProperties does not take it
    // over from the host's record.
    p.lastSuccessfulLearnTime = static_cast<int32_t>(static_cast<uint32_t>(num(*b, "lastSuccessfulLearnTime")));
    return c.reply(&p, sizeof(p));
}

// All checks come before the first write, so a refused request leaves the battery, the event log
// and the changed mark as they were. A delay of 168 passes and 169 is refused.
uint32_t setProperties(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    VX_BBU_PROPERTIES p;
    if (!c.take(&p, sizeof(p))) return VX_STAT_INVALID_ARGUMENTS;
    // The firmware keeps the limits the host is meant to check.
    // Auto-learn mode 3 exists on type 1 only.
    if (p.learnDelayInterval > 168 || (p.autoLearnMode > 2 && type(*b) != 1)) return VX_STAT_INVALID_ARGUMENTS;
    // `b` is a read-only view; this is the same object opened for writing.
    json& w = c.ctrl["battery"];
    w["autoLearnPeriod"] = p.autoLearnPeriod;
    w["nextLearnTime"] = p.nextLearnTime;
    w["learnDelayInterval"] = p.learnDelayInterval;
    w["autoLearnMode"] = p.autoLearnMode;
    w["bbuMode"] = p.bbuMode;
    logControllerEvent(c.ctrl, kEvtBatteryPropertiesChanged);
    c.changed();
    return VX_STAT_OK;
}

uint32_t startLearn(Context& c) {
    if (battery(c) == nullptr) return VX_STAT_NOT_PRESENT;
    // A refused start returns before c.changed(), so nothing is marked as altered. A started cycle
    // is carried on and ended by the background pass, not here.
    if (!startLearnCycle(c.ctrl)) return VX_STAT_RESOURCE_IN_USE;
    c.changed();
    return VX_STAT_OK;
}

// Sleep and seal are manufacturing states of a battery; the module has neither.
uint32_t setPowerState(Context& c, const char* member) {
    // The flag is only ever set to true here, so repeating the command leaves the same state.
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    if (type(*b) == kBbuTypeModule) return VX_STAT_INVALID_OPCODE;
    c.ctrl["battery"][member] = true;
    c.changed();
    return VX_STAT_OK;
}
uint32_t sleep(Context& c) { return setPowerState(c, "asleep"); }
uint32_t seal(Context& c) { return setPowerState(c, "sealed"); }

// The list's count and as many entries as the request's length holds.
uint32_t getModes(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    if (!b->contains("modes") || !(*b)["modes"].is_array()) return VX_STAT_INVALID_OPCODE;
    const json& modes = (*b)["modes"];
    // Four bytes of count, then room for 64 entries of 8 bytes: 516 bytes, zeroed so that unused
    // entries and the unset bytes 3 and 5 to 7 of each entry read as 0.
    uint8_t reply[4 + 8 * 64] = {};
    // A "modeCount" member overrides the list's length, so the count reported can differ from the
    // number of entries that follow.
    uint32_t count = static_cast<uint32_t>(num(*b, "modeCount", modes.size()));
    std::memcpy(reply, &count, sizeof(count));
    for (size_t i = 0; i < modes.size() && i < 64; ++i) {
        // Entry 2 starts at byte 4 + 16 = 20.
        uint8_t* e = reply + 4 + 8 * i;
        e[0] = static_cast<uint8_t>(num(modes[i], "id"));
        e[1] = static_cast<uint8_t>(num(modes[i], "retention"));
        e[2] = static_cast<uint8_t>(num(modes[i], "serviceLife"));
        e[4] = static_cast<uint8_t>(num(modes[i], "flags"));
    }
    return c.reply(reply, sizeof(reply));
}

uint32_t getDataPage(Context& c) {
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    // The reverse of setPowerState: here it is the module that has the command and the other types
    // that refuse it.
    if (type(*b) != kBbuTypeModule) return VX_STAT_INVALID_OPCODE;
    // The chosen name is also the state member the page is read from. An unknown page number is an
    // argument error, while a known page this battery does not hold answers as an unsupported
    // command.
    const char* name = c.mboxByte(0) == 1 ? "modulePage" : c.mboxByte(0) == 2 ? "packPage" : nullptr;
    if (name == nullptr) return VX_STAT_INVALID_ARGUMENTS;
    if (!b->contains(name)) return VX_STAT_INVALID_OPCODE;
    const json& p = part(*b, name);
    VX_BBU_MODULE_PAGE r;
    std::memset(&r, 0, sizeof(r));
    putText(r.pcbVersion, sizeof(r.pcbVersion), text(p, "pcbVersion"), false);
    putText(r.batVersion, sizeof(r.batVersion), text(p, "batVersion"), false);
    putBytes(r.serialNo, sizeof(r.serialNo), p, "serialNo");
    // Packed as in getDesign, but into 16 bits, so "years" must stay within 0 to 127 to fit above
    // bit 9.
    r.mfgDate = static_cast<uint16_t>(num(p, "day") | (num(p, "month") << 5) | (num(p, "years") << 9));
    putText(r.pcbAssemblyNo, sizeof(r.pcbAssemblyNo), text(p, "pcbAssemblyNo"), false);
    putText(r.batPackAssemblyNo, sizeof(r.batPackAssemblyNo), text(p, "packAssemblyNo"), false);
    return c.reply(&r, sizeof(r));
}

// The gas-gauge EEPROM: the word at the requested offset in reply bytes 7-8.
// Page 4 is the SBR page: 7 header bytes, then the 256 bytes of "sbrPage" (hex; zeros when absent).
uint32_t readSbrPage(Context& c) {
    // The request must have exactly the reply's length, 263 bytes, and name 256 in mailbox word 2;
    // a shorter buffer is refused, not filled in part.
    const uint32_t size = 7 + 256;
    if (c.request.length != size || c.mboxWord(2) != 256) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<uint8_t> reply(size, 0);
    loadRecord(c.ctrl, "sbrPage", reply.data() + 7, 256);
    return c.reply(reply.data(), reply.size());
}

uint32_t readGasGauge(Context& c) {
    // Handled before the battery test because this page belongs to the controller's state, so it
    // is answered without a battery too.
    if (c.mboxByte(0) == 4) return readSbrPage(c);
    const json* b = battery(c);
    if (b == nullptr) return VX_STAT_NOT_PRESENT;
    if (c.mboxByte(0) != 1 || !b->contains("gasGauge")) return VX_STAT_INVALID_OPCODE;
    const json& words = (*b)["gasGauge"];
    // The words are keyed by offset in decimal text, and only the low 16 bits of the mailbox word
    // count: 0x10 looks up "16".
    std::string key = std::to_string(c.mboxWord(1) & 0xFFFF);
    if (!words.is_object() || !words.contains(key)) return VX_STAT_INVALID_ARGUMENTS;
    uint8_t reply[9] = {};
    uint16_t word = static_cast<uint16_t>(words[key].get<uint64_t>());
    // Low byte first: 0x1234 goes out as 34 then 12, after seven zero bytes.
    reply[7] = static_cast<uint8_t>(word & 0xFF);
    reply[8] = static_cast<uint8_t>(word >> 8);
    return c.reply(reply, sizeof(reply));
}

// The controller clock: seconds since 2000-01-01 00:00 local time (0 when it keeps none).
uint32_t getTimeSecs(Context& c) {
    // Needs no battery. The result of controllerClock is not tested, and unlike finishLearn there
    // is no fallback to the host's clock.
    uint64_t clock = 0;
    controllerClock(c.ctrl, &clock);
    uint32_t secs = static_cast<uint32_t>(clock);
    return c.reply(&secs, sizeof(secs));
}

// The rows marked kReadsOnly are handlers that neither write to the controller nor call
// c.changed(). The four without it do both when they succeed, so a handler that gains a write must
// lose the mark.
const HandlerRow rows[] = {
    {VX_DCMD_BBU_GET_STATUS, getStatus, kReadsOnly},
    {VX_DCMD_BBU_GET_CAPACITY_INFO, getCapacity, kReadsOnly},
    {VX_DCMD_BBU_GET_DESIGN_INFO, getDesign, kReadsOnly},
    {VX_DCMD_BBU_GET_PROPERTIES, getProperties, kReadsOnly},
    {VX_DCMD_BBU_SET_PROPERTIES, setProperties},
    {VX_DCMD_BBU_START_LEARN, startLearn},
    {VX_DCMD_BBU_SLEEP, sleep},
    {VX_DCMD_BBU_SEAL, seal},
    {VX_DCMD_BBU_MODES_GET, getModes, kReadsOnly},
    {VX_DCMD_BBU_DATA_PAGE_GET, getDataPage, kReadsOnly},
    {VX_DCMD_CTRL_DATA_PAGE_READ, readGasGauge, kReadsOnly},
    {VX_DCMD_CTRL_TIME_SECS_GET, getTimeSecs, kReadsOnly},
};

}  // namespace

// The count is derived from the table, so a new row needs no change here.
const HandlerFamily batteryHandlers = {"battery", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

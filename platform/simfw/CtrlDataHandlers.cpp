// Controller settings and wiring: patrol-read and consistency-check schedule writes, status and
// actions, shutdown, mux modes, connectors, phys, lanes, configuration pages, preserved cache,
// drive performance monitoring, event capture, NVMe init errors, platform security, extended pages.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/CtrlProps.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/PdInfo.h"
#include "firmware/SasConfig.h"
#include "firmware/Security.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/Clock.h"
#include "platform/simfw/DriveOps.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"
#include "platform/simfw/SasFabric.h"
#include "platform/simfw/Schedules.h"
#include "platform/simfw/SecurityPageData.h"
#include "platform/simfw/SpdmSlots.h"

namespace simfw {

namespace {

bool extendedLd(const json& ctrl) {
    VX_CTRL_INFO info = buildCtrlInfo(ctrl);
    return ctrlInfoBit(info, kCtrlInfo_extendedLd);
}

// A schedule write: the form must be the one the controller uses, the mode one it knows.
uint32_t setSchedule(Context& c, const char* name, uint32_t fullSize) {
    bool ext = c.mboxByte(0) == 1;
    if (c.mboxByte(0) > 1 || ext != extendedLd(c.ctrl)) return VX_STAT_INVALID_ARGUMENTS;
    uint32_t size = ext ? 120 : fullSize;
    if (c.request.length != size) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<uint8_t> record(size);
    if (!c.take(record.data(), size) || record[0] > 2) return VX_STAT_INVALID_ARGUMENTS;
    // The full form's list may not run into the times.
    if (!ext && 4u + 2u * record[3] > (fullSize == 208 ? 196u : 152u)) return VX_STAT_INVALID_ARGUMENTS;
    storeRecord(c.ctrl, name, record.data(), record.size());
    logControllerEvent(c.ctrl, fullSize == 208 ? kEvtPatrolReadPropertiesChanged : kEvtCcSchedulePropertiesChanged);
    c.changed();
    return VX_STAT_OK;
}

uint32_t setPatrolRead(Context& c) { return setSchedule(c, "patrolReadRecord", 208); }
uint32_t setCcSchedule(Context& c) { return setSchedule(c, "ccScheduleRecord", 168); }

// "patrolReadStatus" / "ccScheduleStatus": {"iterations", "state", "done"}.
uint32_t status(Context& c, const char* name) {
    const json& s = memberOf(c.ctrl, name);
    uint8_t reply[16] = {};
    uint32_t iterations = static_cast<uint32_t>(num(s, "iterations"));
    std::memcpy(reply, &iterations, sizeof(iterations));
    reply[4] = static_cast<uint8_t>(num(s, "state"));
    reply[5] = static_cast<uint8_t>(num(s, "done"));
    return c.reply(reply, sizeof(reply));
}

uint32_t prStatus(Context& c) { return status(c, "patrolReadStatus"); }
// A check the schedule started that a user stopped in this run shows at once.
uint32_t ccStatus(Context& c) {
    if (followScheduledChecks(c.ctrl)) c.moved();
    return status(c, "ccScheduleStatus");
}

enum PrState : uint8_t { kStopped = 0, kActive = 2, kPaused = 3 };

uint32_t movePr(Context& c, uint8_t from, bool anyFrom, uint8_t to) {
    uint8_t state = static_cast<uint8_t>(num(memberOf(c.ctrl, "patrolReadStatus"), "state"));
    if (!anyFrom && state != from) return VX_STAT_WRONG_STATE;
    if (anyFrom && state == to) return VX_STAT_WRONG_STATE;
    c.ctrl["patrolReadStatus"]["state"] = to;
    c.changed();
    return VX_STAT_OK;
}

// A pass's reads on the drives, those of a pass started in time.
void forPatrolReads(Context& c, void (*action)(json& drive)) {
    if (!c.ctrl.contains("drives") || !c.ctrl["drives"].is_array()) return;
    for (json& d : c.ctrl["drives"])
        if (memberOf(memberOf(d, "ops"), "patrolRead").contains("timing")) action(d);
}

// A pass reads the online members of arrays, each in time; it ends when the last one has
// (platform/simfw/Background.cpp).
uint32_t prStart(Context& c) {
    if (!startPatrolReadPass(c.ctrl)) return VX_STAT_WRONG_STATE;
    c.changed();
    return VX_STAT_OK;
}

uint32_t prStop(Context& c) {
    uint32_t status = movePr(c, 0, true, kStopped);
    if (status != VX_STAT_OK) return status;
    for (json& d : c.ctrl["drives"])
        if (memberOf(memberOf(d, "ops"), "patrolRead").contains("timing"))
            logDriveEvent(c.ctrl, d, kEvtPatrolReadAborted);
    forPatrolReads(c, [](json& d) { endDriveOp(d, "patrolRead"); });
    c.ctrl["patrolReadStatus"].erase("passDrives");
    return VX_STAT_OK;
}

uint32_t prSuspendResume(Context& c) {
    if (c.mboxByte(0) > 1) return VX_STAT_INVALID_ARGUMENTS;
    const bool pause = c.mboxByte(0) == 0;
    uint32_t status = pause ? movePr(c, kActive, false, kPaused) : movePr(c, kPaused, false, kActive);
    if (status != VX_STAT_OK) return status;
    if (pause)
        forPatrolReads(c, [](json& d) { setDriveOpPaused(d, "patrolRead", true); });
    else
        forPatrolReads(c, [](json& d) { setDriveOpPaused(d, "patrolRead", false); });
    logControllerEvent(c.ctrl, pause ? kEvtPatrolReadPaused : kEvtPatrolReadResumed);
    return VX_STAT_OK;
}

// Mailbox byte 0: shut down; byte 1: restart. Counted, so tests see what was asked. A restart
// runs the image waiting in flash; a controller shut down runs it when the next run finds it
// started again.
uint32_t shutdown(Context& c) {
    if (c.mboxByte(0) == 0 && c.mboxByte(1) == 0) return VX_STAT_INVALID_ARGUMENTS;
    const bool restart = c.mboxByte(1) != 0;
    const char* what = restart ? "restarts" : "shutdowns";
    c.ctrl[what] = num(c.ctrl, what) + 1;
    if (restart) {
        runPendingImage(c.ctrl);
        logControllerStart(c.ctrl);
    } else {
        logShutdown(c.ctrl);
        c.ctrl["shutDown"] = true;
    }
    c.changed();
    return VX_STAT_OK;
}

// "muxModes": [mode, ...], at most four; mode 0 is a mux that cannot be switched.
VX_SAS_MUX_INFO muxOf(const json& ctrl) {
    VX_SAS_MUX_INFO mux;
    std::memset(&mux, 0, sizeof(mux));
    const json& modes =
        memberOf(ctrl, "muxModes").is_array() ? ctrl["muxModes"] : memberOf(profileOf(ctrl), "muxModes");
    if (modes.is_array())
        for (const json& m : modes) {
            if (mux.count == sizeof(mux.mode)) break;
            mux.mode[mux.count++] = static_cast<uint8_t>(m.is_number() ? m.get<unsigned>() : 0);
        }
    return mux;
}

uint32_t getMux(Context& c) {
    VX_SAS_MUX_INFO mux = muxOf(c.ctrl);
    return c.reply(&mux, sizeof(mux));
}

uint32_t setMux(Context& c) {
    VX_SAS_MUX_INFO current = muxOf(c.ctrl), wanted;
    if (!c.take(&wanted, sizeof(wanted)) || wanted.count != current.count) return VX_STAT_INVALID_ARGUMENTS;
    for (uint8_t i = 0; i < current.count; ++i) {
        bool fixed = current.mode[i] == 0;
        if (fixed ? wanted.mode[i] != 0 : wanted.mode[i] < 1 || wanted.mode[i] > 3) return VX_STAT_INVALID_ARGUMENTS;
    }
    json modes = json::array();
    for (uint8_t i = 0; i < current.count; ++i) modes.push_back(wanted.mode[i]);
    c.ctrl["muxModes"] = modes;
    c.changed();
    return VX_STAT_OK;
}

// "connectors": [{"name", "location"}], at most eight.
uint32_t getConnectors(Context& c) {
    VX_SAS_CONNECTORS table;
    std::memset(&table, 0, sizeof(table));
    const json& list = memberOf(profileOf(c.ctrl), "connectors");
    if (list.is_array())
        for (const json& conn : list) {
            if (table.count == 8) break;
            VX_SAS_CONNECTOR& e = table.connector[table.count++];
            e.location = static_cast<uint8_t>(num(conn, "location"));
            putText(e.name, sizeof(e.name), text(conn, "name"));
        }
    return c.reply(&table, sizeof(table));
}

// "phys": [{"sasAddress", "connector", "port", "portValid", "speed", "currentSpeed", "attachedPhy"}],
// at most 24; "connector" 255 disables. What is attached (type, initiator and target bits, the
// attached phy) follows from the SAS domain; "attachedPhy" overrides the phy found there. A phy's
// speed set later is kept in the state as "phySpeeds". The phy's error counters of its SAS phy
// page: "invalidDwords", "disparity", "lossOfSync", "resetProblems" (0 when absent).
VX_SAS_PHY_CONNECTIONS physOf(const json& ctrl) {
    VX_SAS_PHY_CONNECTIONS table;
    std::memset(&table, 0, sizeof(table));
    const json& list = memberOf(profileOf(ctrl), "phys");
    const json& speeds = memberOf(ctrl, "phySpeeds");
    if (!list.is_array()) return table;
    for (const json& phy : list) {
        if (table.count == 24) break;
        VX_SAS_PHY_CONNECTION& e = table.phy[table.count];
        uint64_t address = num(phy, "sasAddress");
        e.sasAddressLow = static_cast<uint32_t>(address);
        e.sasAddressHigh = static_cast<uint32_t>(address >> 32);
        e.connectorIndex = static_cast<uint8_t>(num(phy, "connector"));
        uint32_t speed = static_cast<uint32_t>(num(phy, "speed"));
        std::string key = std::to_string(table.count);
        if (speeds.is_object() && speeds.contains(key)) speed = static_cast<uint32_t>(num(speeds, key.c_str()));
        Attached a = attachedAt(ctrl, address);
        int farPhy = a.type >= 2 ? expanderPhyToController(ctrl, address, table.count) : 0;
        e.attachedPhy = static_cast<uint8_t>(num(phy, "attachedPhy", farPhy < 0 ? 0 : farPhy));
        uint32_t kind = (a.type & 0x07) | (a.sata ? 0x08u : 0u) | (static_cast<uint32_t>(a.initiators) << 4) |
                        (static_cast<uint32_t>(a.targets) << 7);
        uint32_t current = static_cast<uint32_t>(num(phy, "currentSpeed", address != 0 ? speed : 0xFF));
        e.port = kind | ((static_cast<uint32_t>(num(phy, "port")) & 0x3F) << 11) |
                 ((num(phy, "portValid", 1) & 1u) << 17) | ((speed & 0x3F) << 18) | ((current & 0xFF) << 24);
        ++table.count;
    }
    return table;
}

uint32_t getPhys(Context& c) {
    VX_SAS_PHY_CONNECTIONS table = physOf(c.ctrl);
    return c.reply(&table, sizeof(table));
}

// Speed codes: 0 no limit, 1 1.5, 2 3.0, 4 6.0, 8 12.0 Gb/s; 12 Gb/s only where the controller has it.
uint32_t setLinkSpeed(Context& c) {
    VX_SAS_PHY_CONNECTIONS table = physOf(c.ctrl);
    uint8_t phy = c.mboxByte(0), speed = c.mboxByte(1);
    if (phy >= table.count) return VX_STAT_INVALID_ARGUMENTS;
    if (speed != 0 && speed != 1 && speed != 2 && speed != 4 && speed != 8) return VX_STAT_INVALID_ARGUMENTS;
    if (speed == 8 && !ctrlInfoBit(buildCtrlInfo(c.ctrl), kCtrlInfo_deviceInterfaceSas12G))
        return VX_STAT_INVALID_ARGUMENTS;
    c.ctrl["phySpeeds"][std::to_string(phy)] = speed;
    c.changed();
    return VX_STAT_OK;
}

// "lanes": number of PCIe lanes, at most 24 (lane i reports its own index), or the lanes:
// [{"wwid", "laneId", "clockMode", "deviceType", "connector", "supportedSpeeds", "disabled",
// "linkWidth" (absent: not valid), "maxSpeed", "curSpeed"}]. "laneCountClaim" overrides the count
// the table reports, as a faulty controller might.
uint32_t getLanes(Context& c) {
    VX_PCIE_LANE_CONNECTIONS table;
    std::memset(&table, 0, sizeof(table));
    const json& list = memberOf(profileOf(c.ctrl), "lanes");
    uint64_t lanes = list.is_array() ? list.size() : num(profileOf(c.ctrl), "lanes");
    table.count = static_cast<uint32_t>(lanes < 24 ? lanes : 24);
    for (uint32_t i = 0; i < table.count; ++i) {
        uint8_t* e = table.lane[i];
        if (!list.is_array()) {
            e[0] = static_cast<uint8_t>(i);
            continue;
        }
        const json& lane = list[i];
        if (!lane.is_object()) continue;
        uint64_t wwid = num(lane, "wwid");
        uint16_t laneId = static_cast<uint16_t>(num(lane, "laneId", i));
        std::memcpy(e, &wwid, sizeof(wwid));
        std::memcpy(e + 8, &laneId, sizeof(laneId));
        e[10] = static_cast<uint8_t>((num(lane, "clockMode") & 0x03) | ((num(lane, "deviceType") & 0x0F) << 2));
        e[11] = static_cast<uint8_t>(num(lane, "connector"));
        e[12] = static_cast<uint8_t>(num(lane, "supportedSpeeds"));
        e[13] = static_cast<uint8_t>((lane.value("disabled", false) ? 0x01 : 0) |
                                     ((num(lane, "linkWidth") & 0x3F) << 1) | (lane.contains("linkWidth") ? 0x80 : 0));
        e[14] = static_cast<uint8_t>(num(lane, "maxSpeed"));
        e[15] = static_cast<uint8_t>(num(lane, "curSpeed"));
    }
    table.count = static_cast<uint32_t>(num(profileOf(c.ctrl), "laneCountClaim", table.count));
    return c.reply(&table, sizeof(table));
}

// Configuration pages: the SAS phy page (error counters of one phy), page headers and the
// manufacturing page 8 ("mfgPage8Entries" entries of 20 bytes).
uint32_t configPage(Context& c) {
    namespace page = sas_config_page;
    if (c.request.length < page::kHeadSize) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<uint8_t> req(c.request.length);
    if (!c.take(req.data(), req.size())) return VX_STAT_INVALID_ARGUMENTS;
    uint8_t action = req[page::kAction];
    if (action != 0 && action != 1 && action != 6) return VX_STAT_INVALID_ARGUMENTS;
    uint32_t address;
    std::memcpy(&address, &req[page::kPageAddress], sizeof(address));
    uint8_t* data = req.data() + page::kHeadSize;
    size_t room = req.size() - page::kHeadSize;
    // The page answered is the firmware's own, whatever the request held there.
    std::memset(data, 0, room);
    if (req[page::kPageType] == page::kExtendedPage && req[page::kExtPageType] == page::kSasPhyPage) {
        uint32_t phy = address + (req[page::kUpperPhys] ? 8u : 0u);
        if (phy >= physOf(c.ctrl).count) return VX_STAT_INVALID_ARGUMENTS;
        if (action == 0) {
            if (room < 4) return VX_STAT_INVALID_ARGUMENTS;
            data[1] = 28;
        } else {
            // Page header as the header request gives it; then the phy's counters (0 by default),
            // 32 bits each from byte 12.
            if (room > 1) data[1] = 28;
            const json& entry = memberOf(profileOf(c.ctrl), "phys")[phy];
            const char* counters[] = {"invalidDwords", "disparity", "lossOfSync", "resetProblems"};
            for (size_t k = 0; k < 4 && 12 + 4 * k + 4 <= room; ++k) {
                const uint32_t count = static_cast<uint32_t>(num(entry, counters[k]));
                std::memcpy(data + 12 + 4 * k, &count, sizeof(count));
            }
        }
    } else if (req[page::kPageNumber] == 8) {
        size_t entries = num(profileOf(c.ctrl), "mfgPage8Entries");
        if (room > 24) data[24] = static_cast<uint8_t>(entries);
    } else {
        return VX_STAT_INVALID_ARGUMENTS;
    }
    return c.reply(req.data(), req.size());
}

// "preservedCache": target ids with pinned cache.
uint32_t getPreservedCache(Context& c) {
    uint8_t map[32] = {};
    const json& ids = memberOf(c.ctrl, "preservedCache");
    if (ids.is_array())
        for (const json& id : ids)
            if (id.is_number() && id.get<unsigned>() < 256)
                map[id.get<unsigned>() / 8] |= 1u << (id.get<unsigned>() % 8);
    return c.reply(map, c.request.length > 8 ? 32 : 8);
}

uint32_t clearPreservedCache(Context& c) {
    json& ids = c.ctrl["preservedCache"];
    if (!ids.is_array()) return VX_STAT_DEVICE_NOT_FOUND;
    for (auto it = ids.begin(); it != ids.end(); ++it)
        if (it->is_number() && it->get<unsigned>() == c.mboxByte(0)) {
            ids.erase(it);
            c.changed();
            return VX_STAT_OK;
        }
    return VX_STAT_DEVICE_NOT_FOUND;
}

// Drive performance monitoring: "dpm": {"state", "cleared"}.
uint32_t getDpmConfig(Context& c) {
    if (c.mboxByte(8) != 1) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<uint8_t> config(864, 0);
    // "config": the record's other fields (hex).
    simhost::fromHex(text(memberOf(c.ctrl, "dpm"), "config"), config.data(), config.size());
    config[0] = static_cast<uint8_t>(num(memberOf(c.ctrl, "dpm"), "state"));
    return c.reply(config.data(), config.size());
}

uint32_t setDpmState(Context& c) {
    uint32_t state = c.mboxWord(0), type = c.mboxWord(1);
    if (c.mboxByte(8) != 1 || state > 2) return VX_STAT_INVALID_ARGUMENTS;
    // Deleting names at least one kind of statistics among 2, 4, 8 and 16.
    if (state == 2 ? type == 0 || (type & ~30u) != 0 : type != 0) return VX_STAT_INVALID_ARGUMENTS;
    if (state == 2)
        c.ctrl["dpm"]["cleared"] = num(memberOf(c.ctrl, "dpm"), "cleared") | type;
    else
        c.ctrl["dpm"]["state"] = state;
    c.changed();
    return VX_STAT_OK;
}

// Event capture: "aec": {"state", "mode", "mask"}; the settings record holds them in order.
uint32_t aecControl(Context& c) {
    uint32_t command = c.mboxWord(0), argument = c.mboxWord(1), mask = c.mboxWord(2);
    json& aec = c.ctrl["aec"];
    switch (command) {
        case 0:
            aec["state"] = 0;
            break;
        case 1:
            aec["state"] = 1;
            break;
        case 2:
            aec["state"] = 2;
            break;
        case 3:
            aec["mode"] = argument;
            break;
        case 4:
            aec["mask"] = num(aec, "mask") | mask;
            break;
        case 5:
            aec["mask"] = num(aec, "mask") & ~static_cast<uint64_t>(mask);
            break;
        default:
            return VX_STAT_INVALID_ARGUMENTS;
    }
    c.changed();
    return VX_STAT_OK;
}

uint32_t aecSettings(Context& c) {
    const json& aec = memberOf(c.ctrl, "aec");
    uint32_t words[10] = {static_cast<uint32_t>(num(aec, "state")), static_cast<uint32_t>(num(aec, "mode")),
                          static_cast<uint32_t>(num(aec, "mask"))};
    return c.reply(words, sizeof(words));
}

// "nvmeInitErrors": [{"enclosure", "slot", "flags", "type", "connector"}] in the profile, or a
// number "nvmeErrors" of the controller for as many unnamed devices.
uint32_t nvmeErrorList(Context& c) {
    const json& list = memberOf(profileOf(c.ctrl), "nvmeInitErrors");
    size_t count = list.is_array() ? list.size() : num(c.ctrl, "nvmeErrors");
    if (count > 255) count = 255;
    std::vector<uint8_t> reply(16 + 16 * count, 0);
    uint16_t size = static_cast<uint16_t>(reply.size()), n = static_cast<uint16_t>(count);
    std::memcpy(&reply[0], &size, 2);
    std::memcpy(&reply[2], &n, 2);
    for (size_t i = 0; i < count && list.is_array(); ++i) {
        const json& e = list[i];
        uint8_t* entry = &reply[16 + 16 * i];
        uint16_t encl = static_cast<uint16_t>(num(e, "enclosure")), slot = static_cast<uint16_t>(num(e, "slot"));
        std::memcpy(entry, &encl, 2);
        std::memcpy(entry + 2, &slot, 2);
        entry[4] = static_cast<uint8_t>(num(e, "flags"));
        entry[5] = static_cast<uint8_t>(num(e, "type"));
        entry[6] = static_cast<uint8_t>(num(e, "connector"));
    }
    return c.reply(reply.data(), reply.size());
}

// Repair operations: 1 starts a repair of a correctable device not already in repair ("repairFails"
// answers 161), 2 reports the state (162 in progress, 163 not), 3 stops a repair in progress.
const uint32_t kNvmeRepairFailed = 161, kNvmeRepairInProgress = 162, kNvmeRepairNotInProgress = 163;

uint32_t nvmeRepair(Context& c) {
    uint8_t req[16];
    if (!c.take(req, sizeof(req))) return VX_STAT_INVALID_ARGUMENTS;
    uint16_t encl, slot;
    std::memcpy(&encl, req, 2);
    std::memcpy(&slot, req + 2, 2);
    if (!c.ctrl.contains("profile") || !c.ctrl["profile"].contains("nvmeInitErrors")) return VX_STAT_DEVICE_NOT_FOUND;
    json& list = c.ctrl["profile"]["nvmeInitErrors"];
    if (!list.is_array()) return VX_STAT_DEVICE_NOT_FOUND;
    for (json& e : list) {
        if (num(e, "enclosure") != encl || num(e, "slot") != slot) continue;
        uint64_t flags = num(e, "flags");
        bool inRepair = (flags & 0x01) != 0;
        switch (c.mboxByte(0)) {
            case 1:
                if ((flags & 0x02) == 0) return VX_STAT_WRONG_STATE;
                if (inRepair) return kNvmeRepairInProgress;
                if (num(e, "repairFails") != 0) return kNvmeRepairFailed;
                e["flags"] = flags | 0x01;
                break;
            case 2:
                return inRepair ? kNvmeRepairInProgress : kNvmeRepairNotInProgress;
            case 3:
                if (!inRepair) return kNvmeRepairNotInProgress;
                e["flags"] = flags & ~static_cast<uint64_t>(0x01);
                break;
            default:
                return VX_STAT_INVALID_ARGUMENTS;
        }
        c.changed();
        return VX_STAT_OK;
    }
    return VX_STAT_DEVICE_NOT_FOUND;
}

// Platform security: slot management, CSR export and certificate import are recorded by count;
// the CSR answer carries the slot asked for.
uint32_t pSecCount(Context& c, const char* what, size_t size) {
    std::vector<uint8_t> record(size);
    if (!c.take(record.data(), size)) return VX_STAT_INVALID_ARGUMENTS;
    c.ctrl["platformSecurity"][what] = num(memberOf(c.ctrl, "platformSecurity"), what) + 1;
    c.changed();
    return VX_STAT_OK;
}

// A controller with security pages keeps its certificate slots (SpdmSlots).
bool keepsSlots(const json& ctrl) {
    const json& pages = memberOf(profileOf(ctrl), "securityPages");
    return pages.is_object() && !pages.empty();
}

uint32_t slotManagement(Context& c) { return keepsSlots(c.ctrl) ? invalidateSlot(c) : pSecCount(c, "slotRequests", 8); }
uint32_t certImport(Context& c) {
    return keepsSlots(c.ctrl) ? importChain(c) : pSecCount(c, "certificateImports", 4104);
}
uint32_t csrExport(Context& c) {
    if (keepsSlots(c.ctrl)) return exportCsr(c);
    std::vector<uint8_t> record(psec_csr::kRecordSize);
    if (!c.take(record.data(), record.size())) return VX_STAT_INVALID_ARGUMENTS;
    static const char csr[] = "-----BEGIN CERTIFICATE REQUEST-----";
    std::memcpy(&record[16], csr, sizeof(csr));
    // No signing request of its own: its length and bytes answer empty.
    std::fill(record.begin() + psec_csr::kLengthAt, record.end(), 0);
    return c.reply(record.data(), record.size());
}

// Manufacturing extended pages (action 1, type 0x1A) and security page 0 (action 6, type 0x1F):
// the page length in words at 4 must match the request; the data name the page asked for.
uint32_t extPage(Context& c) {
    if (c.request.length < 31) return VX_STAT_INVALID_ARGUMENTS;
    std::vector<uint8_t> req(c.request.length);
    if (!c.take(req.data(), req.size())) return VX_STAT_INVALID_ARGUMENTS;
    uint16_t words;
    std::memcpy(&words, &req[4], 2);
    if (req[23] != 0x0F || static_cast<size_t>(words) * 4 != req.size() - 31) return VX_STAT_INVALID_ARGUMENTS;
    bool mfg = req[0] == 1 && req[6] == 0x1A, security = req[0] == 6 && req[6] == 0x1F;
    if (!mfg && !security) return VX_STAT_INVALID_ARGUMENTS;
    uint32_t address;
    std::memcpy(&address, &req[24], 4);
    if (security && (address & 0xFFFF0000u) != 0x10000000u) return VX_STAT_INVALID_ARGUMENTS;
    if (mfg && fillSecurityPage(c.ctrl, req[22], req.data() + 31, static_cast<uint32_t>(req.size() - 31)))
        return c.reply(req.data(), req.size());
    if (security && keepsSlots(c.ctrl)) {
        uint32_t status = readSecurityPage0(c.ctrl, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                                            req.data() + 31, static_cast<uint32_t>(req.size() - 31));
        if (status != VX_STAT_OK) return status;
        return c.reply(req.data(), req.size());
    }
    std::fill(req.begin() + 31, req.end(), 0);
    if (req.size() > 31) req[31] = mfg ? req[22] : static_cast<uint8_t>(address);
    if (req.size() > 32) req[32] = mfg ? 0 : static_cast<uint8_t>(address >> 8);
    return c.reply(req.data(), req.size());
}

// The controller clock as a calendar time; a controller that keeps none answers that it is not there.
uint32_t getTime(Context& c) {
    uint64_t seconds;
    if (!controllerClock(c.ctrl, &seconds)) return VX_STAT_NOT_PRESENT;
    const Calendar t = calendarOf(seconds);
    uint8_t reply[8] = {};
    std::memcpy(reply, &t.year, sizeof(t.year));
    reply[2] = t.month;
    reply[3] = t.day;
    reply[4] = t.hour;
    reply[5] = t.minute;
    reply[6] = t.second;
    return c.reply(reply, sizeof(reply));
}

// Memory scrub: "scrubPatterns": number of 64-byte patterns; the chosen pattern bits are kept.
uint32_t getScrubPatterns(Context& c) {
    uint64_t n = num(profileOf(c.ctrl), "scrubPatterns");
    if (n > 64) n = 64;
    std::vector<uint8_t> reply(8 + 64 * n, 0);
    uint32_t count = static_cast<uint32_t>(n);
    std::memcpy(&reply[4], &count, sizeof(count));
    for (uint32_t i = 0; i < count; ++i) reply[8 + 64 * i] = static_cast<uint8_t>(i + 1);
    return c.reply(reply.data(), reply.size());
}

uint32_t setScrubPattern(Context& c) {
    uint32_t mask = c.mboxWord(1);
    uint64_t n = num(profileOf(c.ctrl), "scrubPatterns");
    if (mask == 0 || (mask & (mask - 1)) != 0 || mask >= (1ull << n)) return VX_STAT_INVALID_ARGUMENTS;
    c.ctrl["scrubPattern"] = {{"mask", mask}, {"mode", c.mboxByte(0)}};
    c.changed();
    return VX_STAT_OK;
}

// The SAS address of a second-generation controller: high word first in the mailbox.
uint32_t setSasAddress(Context& c) {
    uint64_t address = (static_cast<uint64_t>(c.mboxWord(0)) << 32) | c.mboxWord(1);
    if (address == 0) return VX_STAT_INVALID_ARGUMENTS;
    VX_MFC_DEFAULTS mfc;
    loadRecord(c.ctrl, "mfcDefaults", &mfc, sizeof(mfc));
    mfc.sasAddress = address;
    storeRecord(c.ctrl, "mfcDefaults", &mfc, sizeof(mfc));
    c.changed();
    return VX_STAT_OK;
}

// Self-diagnostic: "diagResults": [{"name", "type", "failed"}], answered to a caller that asks
// for results (mailbox word 1 = 1, 440 in the buffer's first word) on a controller that has them.
uint32_t diagStart(Context& c) {
    std::vector<uint8_t> reply(c.request.length, 0);
    uint32_t marker = 0;
    if (c.request.length >= 8) std::memcpy(&marker, c.request.data, sizeof(marker));
    const json& list = memberOf(profileOf(c.ctrl), "diagResults");
    if (c.mboxWord(1) == 1 && marker == 440 && list.is_array() && reply.size() >= 8) {
        uint16_t count = 0;
        for (const json& r : list) {
            size_t at = 8 + 72u * count;
            if (at + 72 > reply.size()) break;
            putText(reinterpret_cast<char*>(&reply[at]), 64, text(r, "name"));
            reply[at + 64] = static_cast<uint8_t>(num(r, "type"));
            reply[at + 65] = r.value("failed", false) ? 1 : 0;
            ++count;
        }
        std::memcpy(&reply[4], &count, sizeof(count));
    }
    c.ctrl["diagRuns"] = num(c.ctrl, "diagRuns") + 1;
    c.changed();
    return c.reply(reply.data(), reply.size());
}

// The battery test needs a battery.
uint32_t bbuTest(Context& c) {
    if (!c.ctrl.contains("battery") || !c.ctrl["battery"].is_object()) return VX_STAT_NOT_PRESENT;
    c.ctrl["battery"]["tests"] = num(c.ctrl["battery"], "tests") + 1;
    c.changed();
    return VX_STAT_OK;
}

// Settings answered at once: HA, maintenance mode, personality, automatic-configuration
// parameters, OOB management, snapdump properties, firmware debug and the SSD-cache counters.
const uint32_t kRebootNeeded = 116;

uint32_t getHa(Context& c) {
    uint8_t ha = static_cast<uint8_t>(num(c.ctrl, "ha"));
    return c.reply(&ha, sizeof(ha));
}

uint32_t setHa(Context& c) {
    if (c.mboxByte(0) > 1) return VX_STAT_INVALID_ARGUMENTS;
    c.ctrl["ha"] = c.mboxByte(0);
    c.changed();
    return VX_STAT_OK;
}

uint32_t setMaintenanceMode(Context& c) {
    if (c.mboxByte(0) > 3) return VX_STAT_INVALID_ARGUMENTS;
    c.ctrl["maintenanceMode"] = c.mboxByte(0);
    c.changed();
    return VX_STAT_OK;
}

// A new personality takes effect at the next boot.
uint32_t setPersonality(Context& c) {
    uint16_t personality = static_cast<uint16_t>(c.mboxByte(0) | (c.mboxByte(1) << 8));
    if (personality != 0x01 && personality != 0x02 && personality != 0x04 && personality != 0x08)
        return VX_STAT_INVALID_ARGUMENTS;
    c.ctrl["pendingPersonality"] = personality;
    c.ctrl["pendingProfile"] = c.mboxByte(2) | (c.mboxByte(3) << 8);
    c.changed();
    return kRebootNeeded;
}

// Action 0 reads, 3 reads for a target; 1 and 2 write. The behaviour is 0 none, 2 R0, 5 EPD or 6 JBOD.
uint32_t autoParams(Context& c) {
    uint8_t record[16] = {};
    loadRecord(c.ctrl, "autoParams", record, sizeof(record));
    uint32_t action = c.mboxWord(0);
    if (action == 0 || action == 3) {
        // Another mode's parameters (a target other than 0): "autoParamsByMode" {"<mode>": record}; a mode in
        // "autoParamsRefused" cannot be read.
        std::string target = std::to_string(c.mboxByte(4));
        const json& refused = memberOf(profileOf(c.ctrl), "autoParamsRefused");
        if (refused.is_array())
            for (const json& m : refused)
                if (c.mboxByte(4) != 0 && m.is_number() && m.get<unsigned>() == c.mboxByte(4))
                    return VX_STAT_INVALID_ARGUMENTS;
        const json& byMode = memberOf(profileOf(c.ctrl), "autoParamsByMode");
        if (c.mboxByte(4) != 0 && byMode.is_object() && byMode.contains(target) && byMode[target].is_string())
            simhost::fromHex(byMode[target].get<std::string>(), record, sizeof(record));
        return c.reply(record, sizeof(record));
    }
    if (action > 3 || c.request.length != sizeof(record) || !c.take(record, sizeof(record)))
        return VX_STAT_INVALID_ARGUMENTS;
    if (record[7] != 0 || (record[6] != 0 && record[6] != 2 && record[6] != 5 && record[6] != 6))
        return VX_STAT_INVALID_ARGUMENTS;
    storeRecord(c.ctrl, "autoParams", record, sizeof(record));
    c.changed();
    return action == 1 && profileOf(c.ctrl).value("autoParamsAfterReboot", false) ? kRebootNeeded : VX_STAT_OK;
}

// Mailbox byte 0: 0 the current settings, 1 the defaults ("oobDefaults").
uint32_t getOob(Context& c) {
    uint8_t record[8] = {};
    if (c.mboxByte(0) > 1) return VX_STAT_INVALID_ARGUMENTS;
    loadRecord(c.ctrl, c.mboxByte(0) == 1 ? "oobDefaults" : "oob", record, sizeof(record));
    return c.reply(record, sizeof(record));
}

// Modes 0 (I2C) and 2 (PCIe) only.
uint32_t setOob(Context& c) {
    uint8_t record[8] = {};
    if (c.request.length != sizeof(record) || !c.take(record, sizeof(record))) return VX_STAT_INVALID_ARGUMENTS;
    if (record[4] != 0 && record[4] != 2) return VX_STAT_INVALID_ARGUMENTS;
    storeRecord(c.ctrl, "oob", record, sizeof(record));
    c.changed();
    // A controller may take the settings at its next boot only.
    return profileOf(c.ctrl).value("oobAfterReboot", false) ? kRebootNeeded : VX_STAT_OK;
}

uint32_t getSnapdumpProps(Context& c) {
    uint8_t record[16] = {};
    loadRecord(c.ctrl, "snapdumpProps", record, sizeof(record));
    return c.reply(record, sizeof(record));
}

// Read-only properties refuse a write; the delay before a reset lies within 15 to 60 seconds.
uint32_t setSnapdumpProps(Context& c) {
    uint8_t held[16] = {}, record[16] = {};
    loadRecord(c.ctrl, "snapdumpProps", held, sizeof(held));
    if (held[4] & 0x01) return VX_STAT_WRONG_STATE;
    if (c.request.length != sizeof(record) || !c.take(record, sizeof(record))) return VX_STAT_INVALID_ARGUMENTS;
    if (record[3] < 15 || record[3] > 60) return VX_STAT_INVALID_ARGUMENTS;
    storeRecord(c.ctrl, "snapdumpProps", record, sizeof(record));
    c.changed();
    return VX_STAT_OK;
}

uint32_t setFwDebug(Context& c) {
    uint8_t record[80] = {};
    if (c.request.length != sizeof(record) || !c.take(record, sizeof(record)) || record[7] != 1)
        return VX_STAT_INVALID_ARGUMENTS;
    c.ctrl["fwDebugWrites"] = num(c.ctrl, "fwDebugWrites") + 1;
    c.changed();
    return VX_STAT_OK;
}

// "sscFlush": {"forceFlushCount", "dirtyWindows"}.
uint32_t sscFlushStatus(Context& c) {
    uint8_t reply[24] = {};
    const json& s = memberOf(c.ctrl, "sscFlush");
    uint32_t forced = static_cast<uint32_t>(num(s, "forceFlushCount")),
             dirty = static_cast<uint32_t>(num(s, "dirtyWindows"));
    std::memcpy(reply + 4, &forced, sizeof(forced));
    std::memcpy(reply + 8, &dirty, sizeof(dirty));
    return c.reply(reply, sizeof(reply));
}

uint32_t iovPrivateInfo(Context& c) {
    uint8_t reply[32] = {};
    loadRecord(c.ctrl, "iovPrivateInfo", reply, sizeof(reply));
    return c.reply(reply, sizeof(reply));
}

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_PR_GET_STATUS, prStatus, kReadsOnly},
    {VX_DCMD_CTRL_PR_SET_PROPERTIES, setPatrolRead},
    {VX_DCMD_CTRL_PR_START, prStart},
    {VX_DCMD_CTRL_PR_STOP, prStop},
    {VX_DCMD_CTRL_PR_SUSPEND_RESUME, prSuspendResume},
    {VX_DCMD_CTRL_CC_SCHED_GET_STATUS, ccStatus, kKeepsConfiguration},
    {VX_DCMD_CTRL_CC_SCHED_SET_PROPERTIES, setCcSchedule},
    {VX_DCMD_CTRL_SHUTDOWN, shutdown},
    {VX_DCMD_SAS_CONFIG_MUX_GET, getMux, kReadsOnly},
    {VX_DCMD_SAS_CONFIG_MUX_SET, setMux},
    {VX_DCMD_SAS_CONFIG_GET_CONNECTORS, getConnectors, kReadsOnly},
    {VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS, getPhys, kReadsOnly},
    {VX_DCMD_SAS_CONFIG_SET_LINK_SPEED, setLinkSpeed},
    {VX_DCMD_SAS_CONFIG_PAGE, configPage, kReadsOnly},
    {VX_DCMD_PCIE_GET_LANE_CONNECTIONS, getLanes, kReadsOnly},
    {VX_DCMD_LD_PRESERVED_CACHE_GET, getPreservedCache, kReadsOnly},
    {VX_DCMD_LD_PRESERVED_CACHE_CLEAR, clearPreservedCache},
    {VX_DCMD_DPM_GET_CONFIG, getDpmConfig, kReadsOnly},
    {VX_DCMD_DPM_SET_STATE, setDpmState},
    {VX_DCMD_CTRL_AEC_CONTROL, aecControl},
    {VX_DCMD_CTRL_AEC_SETTINGS_GET, aecSettings, kReadsOnly},
    {VX_DCMD_PCIE_NVME_ERROR_LIST_GET, nvmeErrorList, kReadsOnly},
    {VX_DCMD_PCIE_NVME_REPAIR, nvmeRepair},
    {VX_DCMD_CTRL_PSEC_SLOT_MGMT, slotManagement},
    {VX_DCMD_CTRL_PSEC_CSR_EXPORT, csrExport, kKeepsConfiguration},
    {VX_DCMD_CTRL_PSEC_CERT_CHAIN_IMPORT, certImport},
    {VX_DCMD_CTRL_MFG_EXT_PAGE_GET, extPage, kReadsOnly},
    {VX_DCMD_CTRL_TIME_GET, getTime, kReadsOnly},
    {VX_DCMD_CTRL_MEM_SCRUB_PATTERNS_GET, getScrubPatterns, kReadsOnly},
    {VX_DCMD_CTRL_MEM_SCRUB_PATTERN_SET, setScrubPattern},
    {VX_DCMD_CTRL_MFC_SAS_ADDRESS_SET, setSasAddress},
    {VX_DCMD_CTRL_DIAG_START, diagStart, kKeepsConfiguration},
    {VX_DCMD_CTRL_DIAG_BBU_TEST, bbuTest},
    {VX_DCMD_CTRL_HA_GET, getHa, kReadsOnly},
    {VX_DCMD_CTRL_HA_SET, setHa},
    {VX_DCMD_CTRL_MAINTENANCE_MODE_SET, setMaintenanceMode},
    {VX_DCMD_CTRL_PERSONALITY_SET, setPersonality},
    {VX_DCMD_CFG_AUTO_PARAMS, autoParams, kKeepsConfiguration},
    {VX_DCMD_OOB_INFO_GET, getOob, kReadsOnly},
    {VX_DCMD_OOB_INFO_SET, setOob},
    {VX_DCMD_CTRL_SNAPDUMP_PROP_GET, getSnapdumpProps, kReadsOnly},
    {VX_DCMD_CTRL_SNAPDUMP_PROP_SET, setSnapdumpProps},
    {VX_DCMD_CTRL_FW_DEBUG_SET, setFwDebug},
    {VX_DCMD_CTRL_SSC_FLUSH_STATUS_GET, sscFlushStatus, kReadsOnly},
    {VX_DCMD_CTRL_IOV_PRIVATE_INFO_GET, iovPrivateInfo, kReadsOnly},
};

}  // namespace

const HandlerFamily ctrlDataHandlers = {"controller data", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw

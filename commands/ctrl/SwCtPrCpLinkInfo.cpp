// The PCIe link-configuration report of the controller show (/cx show linkconfig).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/ctrl/CtrlPropRows.h"
#include "commands/ctrl/PropertyShow.h"
#include "commands/ctrl/SwCtPrCp.h"
#include "dispatch/RaidCpAccess.h"
#include "document/Resource.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/SasConfig.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

// The 48-byte header plus one 32-byte entry.
const uint32_t kHeaderReadSize = 80;
const uint32_t kHeaderSize = 48;
const uint32_t kEntrySize = 32;
const size_t kTypeByte = 4;    // bits 0-2
// One byte per switch: the current ids take bytes 15 to 22 and the pending ids bytes 31 to 38,
// both inside the 48-byte header.
const size_t kCurrentAt = 15;  // a configuration id per lane switch, 0xFF none
const size_t kPendingAt = 31;
const size_t kCountByte = 47;
const uint32_t kSwitches = 8;
const uint32_t kLanesPerSwitch = 8;
// The link widths start at byte 16 of an entry, so 16 of them end exactly with its 32 bytes.
const uint32_t kMaxLinks = 16;
const uint32_t kMaxLanes = 24;
const uint8_t kNoConnector = 255;
const size_t kConnectorAt = 11;  // of a lane entry

// Indexed by the type value; a type beyond the last name is reported as "Unknown".
const char* const kLinkConfigTypeNames[] = {"Not Supported", "Homogeneous", "Heterogeneous"};

// "first-last:xwidth" per link, from the first lane on.
std::string laneText(const uint8_t* entry, uint32_t firstLane) {
    std::string text;
    // Each link starts where the one before it ended. With first lane 8 and widths 4 and 4, the
    // text is "8-11:x4,12-15:x4".
    uint32_t lane = firstLane;
    // The count comes from the firmware, so it is capped to keep the width reads inside the entry.
    const uint32_t links = entry[15] < kMaxLinks ? entry[15] : kMaxLinks;
    for (uint32_t j = 0; j < links; ++j) {
        const uint32_t width = entry[16 + j];
        char link[32];
        snprintf(link, sizeof(link), "%s%u-%u:x%u", j == 0 ? "" : ",", lane, lane + width - 1, width);
        text += link;
        lane += width;
    }
    return text;
}

}  // namespace

// Fills one row for an entry that a lane switch uses now or will use next: connector names,
// configuration id and lane ranges. The base lane is the switch's first lane; the index serves the
// debug log only.
void SwCtPrCp::generateLinkConfig(const uint8_t* entry, uint16_t baseLane, const uint8_t* lanes, uint16_t index,
                                  json::Object& row) {
    debugLog(3, "Entering SwCtPrCp::generateLinkConfig");
    VX_PCIE_LANE_CONNECTIONS table;
    // Copies sizeof(table) bytes, so the caller's buffer must be at least that large;
    // processShowLinkInfo allocates exactly this size.
    std::memcpy(&table, lanes, sizeof(table));
    const uint32_t laneCount = table.count < kMaxLanes ? table.count : kMaxLanes;
    // Switches are 8 lanes apart but the table is capped at 24 lanes, so switch 3 and later start
    // at lane 24 or above and get no connector here.
    const uint8_t first = baseLane < laneCount ? table.lane[baseLane][kConnectorAt] : kNoConnector;
    uint8_t second = kNoConnector;
    // Looks for the first later lane with a different connector id. A lane marked 255 leaves
    // second unset, so the search goes on past it, up to the end of the table.
    for (uint32_t l = baseLane + 1u; l < laneCount && second == kNoConnector; ++l)
        if (table.lane[l][kConnectorAt] != first) second = table.lane[l][kConnectorAt];
    debugLog(4, "SwCtPrCp::generateLinkConfig LinkIndx:%d ,StartLaneId:%d,ConnIdx0:%d,", index, baseLane, first);
    if (second != kNoConnector) debugLog(4, "SwCtPrCp::generateLinkConfig ConnIndx1:%d ", second);

    Adapter* adapter = modelAdapter(currentCpController);
    std::string names, name;
    // A connector whose name cannot be read is left out of the text; the row itself is still
    // filled.
    if (first != kNoConnector && adapter != nullptr && adapter->getConnectorName(first, &name) == 0) names = name;
    if (second != kNoConnector && adapter != nullptr && adapter->getConnectorName(second, &name) == 0)
        names += (names.empty() ? "" : ", ") + name;
    // Byte 1 of the entry is a lane offset within the switch, so an entry with offset 0 starts at
    // lane 8 on switch 1.
    const std::string lanesText = laneText(entry, entry[1] + baseLane);
    debugLog(4, "SwCtPrCp::generateLinkConfig connName=%s idx=%d lnkCfg=%s", names.c_str(), index, lanesText.c_str());
    row["Conn"] = json::String(names);
    row["ConfigID"] = json::Integer(entry[0]);
    row["LinkConfig"] = json::String(lanesText);
}

// Reads the configuration record and the lane table, then sorts the entries into current, pending
// and available groups. Those go directly into the response object, which leaves the success-row
// parameter unnamed; only failures become rows.
int SwCtPrCp::processShowLinkInfo(CpController* controller, json::Array*, json::Array* failureRows) {
    debugLog(3, "Entering SwCtPrCp::processShowLinkInfo");
    const uint8_t index = raidcp::ctrlIndex(controller);
    // A failed read fails in its row; the later properties still show.
    auto failed = [&](int32_t status, const char* text) {
        json::Object row;
        addCtrlPropRow(index, status, "LINKCONFIG", text, row);
        failureRows->append(row);
        // Handing the status back lets a caller add the row and leave in one return statement.
        return status;
    };
    Adapter* adapter = modelAdapter(controller);
    if (adapter == nullptr) return failed(-1, "Failed to connect with Adatpter");

    const DcmdMbox none;
    std::vector<uint8_t> header(kHeaderReadSize, 0);
    if (raidcp::sendDcmd(controller, VX_DCMD_PCIE_LINK_CONFIG_GET, none, header.data(), 0) != 0)
        return failed(-1, "Failed to retrieve link config information");
    // This count sizes the second buffer and bounds the loops below, so the count byte of the
    // second reply is not used: a different value there could lead past the buffer. Being one
    // byte, it limits the record to 48 + 255 * 32 = 8208 bytes.
    const uint32_t count = header[kCountByte];
    std::vector<uint8_t> record(kHeaderSize + count * kEntrySize, 0);
    int32_t status = raidcp::sendDcmd(controller, VX_DCMD_PCIE_LINK_CONFIG_GET, none, record.data(),
                                      static_cast<uint32_t>(record.size()));
    if (status != 0) return failed(statusByteOf(status), "Failed to connect with Adatpter");
    std::vector<uint8_t> lanes(sizeof(VX_PCIE_LANE_CONNECTIONS), 0);
    status = adapter->getAllLaneConnectionInfo(lanes.data());
    if (status != 0) return failed(statusByteOf(status), "Failed to connect with Adatpter");

    json::Array current, pending, available;
    // One flag per entry, set when some switch has the entry in force.
    std::vector<bool> used(count, false);
    // Every switch is compared with every entry, so an entry in force on two switches gets two
    // current rows, each with its own lanes.
    for (uint32_t i = 0; i < kSwitches; ++i) {
        for (uint32_t n = 0; n < count; ++n) {
            const uint8_t* entry = &record[kHeaderSize + n * kEntrySize];
            const uint8_t inForce = record[kCurrentAt + i], next = record[kPendingAt + i];
            debugLog(4,
                     "SwCtPrCp::processShowLinkInfo linkConfig->currentCSWConfig[%d]=%d, "
                     "linkCfgInfo[%d].linkConfigIndex=%d",
                     i, inForce, n, entry[0]);
            json::Object row;
            if (inForce != 0xFF && inForce == entry[0]) {
                generateLinkConfig(entry, static_cast<uint16_t>(kLanesPerSwitch * i), lanes.data(),
                                   static_cast<uint16_t>(n), row);
                current.append(row);
                // Only the current case sets the flag, so an entry that is merely pending appears
                // among the available ones too. An id that is both current and pending on a switch
                // is listed as current only.
                used[n] = true;
            } else if (next != 0xFF && next == entry[0]) {
                generateLinkConfig(entry, static_cast<uint16_t>(kLanesPerSwitch * i), lanes.data(),
                                   static_cast<uint16_t>(n), row);
                pending.append(row);
            }
        }
    }
    for (uint32_t n = 0; n < count; ++n) {
        if (used[n]) continue;
        const uint8_t* entry = &record[kHeaderSize + n * kEntrySize];
        json::Object row;
        row["ConfigID"] = json::Integer(entry[0]);
        // No switch is involved here, so the lanes count from the entry's own offset and the row
        // has no connector.
        row["LinkConfig"] = json::String(laneText(entry, entry[1]));
        available.append(row);
    }
    // Three bits allow 0 to 7 while names exist for 0 to 2, hence the bounds check below.
    const uint8_t type = record[kTypeByte] & 0x07;
    // Empty groups are left out of the response; the configuration type is written in any case.
    if (!current.empty()) (*responseObject)["Current Config"] = current;
    (*responseObject)["Link Configuration"] = json::String(
        type < sizeof(kLinkConfigTypeNames) / sizeof(kLinkConfigTypeNames[0]) ? kLinkConfigTypeNames[type] : "Unknown");
    if (!pending.empty()) (*responseObject)["Pending Config"] = pending;
    if (!available.empty()) (*responseObject)["Available Config"] = available;
    return 0;
}

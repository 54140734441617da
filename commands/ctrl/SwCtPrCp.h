// The controller show processor of RAID-family controllers: /cx show builds the controller
// summary (basic block, topology, missing drives, VD, JBOD, drive and battery tables).
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"

class Adapter;
class CmdObject;
class CpController;
class KeyValueQuery;
class RaidManager;

class SwCtPrCp : public VWCliRootCp {
public:
    SwCtPrCp() {}
    ~SwCtPrCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static SwCtPrCp* createCp(uint16_t typeCode) { return cprow::create<SwCtPrCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SwCtPrCp>(); }

    // The summary tables: each adds its members to the response data only when it has rows
    // and returns the status of the model call that decides it (0 = success).
    int getDGInfo(RaidManager* rm);
    int getMissingDrvTable(RaidManager* rm, Adapter* adapter);
    int getVDInfoTable(RaidManager* rm);
    int getEPDInfoTable(RaidManager* rm);
    int getJBODInfoTable(RaidManager* rm);
    int getPDInfoTable(RaidManager* rm);
    // The enclosure summary rows; always 0.
    int getEncInfoTable(CpController* controller);
    // No unit and no battery support count as success.
    int getBBUInfoTable(CpController* controller, Adapter* adapter);

    // 0 when write-back caching can take effect now, else -1. Appends its "WBSUPPORT" row to the
    // detailed status rows; a copy goes to *row when given.
    int CheckCachePolicyImmediateWB(CpController* controller, json::Object* row = nullptr);
    // One DCMD with a zero mailbox into buffer (at least the opcode's own length); the status.
    int sendCmd(uint32_t opcode, void* buffer, CpController* controller);
    // The controller's power draw into *out ("Controller", "Power(milli watts)"); the status.
    int processShowPowerMonitorCmd(CpController* controller, const void* unused, json::Object* out);

    // The drive power-saving rows into the two lists: -1 without power states, else the status
    // of the last query.
    int processShowDSCmd(CpController* controller, json::Array* successRows, json::Array* failureRows);

    // The PCIe link configuration into the response data ("Current Config", "Link Configuration",
    // "Pending Config", "Available Config"); a failed read adds its row to failureRows. 0 or the status.
    int processShowLinkInfo(CpController* controller, json::Array* successRows, json::Array* failureRows);
    // One current or pending configuration row: connector names, id and lane text.
    void generateLinkConfig(const uint8_t* entry, uint16_t baseLane, const uint8_t* lanes, uint16_t index,
                            json::Object& row);

    // The Adapter of the model as the command read it (no refresh, so elements held stay valid).
    static Adapter* modelAdapter(CpController* controller);

    // The status byte of a full status: its low byte, except that a nonzero status whose
    // low byte is 0 (a library status such as 0x8100) is a failure, 255.
    static uint8_t statusByteOf(int32_t status);

private:
    int summary(CpController* controller, Adapter* adapter, const uint8_t* ctrlInfo, KeyValueQuery& options);
    // One row per property option at positions first to end - 1.
    int showProperties(CpController* controller, Adapter* adapter, const uint8_t* ctrlInfo, uint32_t oem,
                       const KeyValueQuery& options, uint32_t first, uint32_t end);
    // A failed summary step: its one status row replaces the earlier ones.
    void stepFailed(uint8_t status, const std::string& fixedText, bool lookUpFirmwareText = true);

    uint8_t ctrlIndex = 0;
    // Set by a property that shows drive states: under the OEM wording the answer carries the legend.
    bool driveLegend = false;
    bool failed = false;
    uint8_t failedStatus = 0;
};

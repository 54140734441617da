// The drive status views: the common frame (checks, drive list, progress read per drive) and
// the per-drive step of each view.
#include "commands/drive/ShowDrvOpStatus.h"

#include <cstring>
#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "commands/drive/DrvStatusPages.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

enum class View { Progress, ErrorCounters, PhyCounters, Smart };

// One progress view: option, operation name, bit, byte offset of its entry in the drive
// record, whether it can be paused.
struct ProgressView {
    uint16_t token;
    const char* name;
    uint32_t bit;
    size_t entry;
    bool canPause;
};
const ProgressView kProgressViews[] = {
    {TOKEN_REBUILD, "Show Drive Rebuild Status", 0x01, 4, true},
    {TOKEN_COPYBACK, "Show Drive Copyback Status", 0x08, 4, true},
    {TOKEN_INITIALIZATION, "Show Drive Initialization Status", 0x04, 12, true},
    {TOKEN_ERASE, "Show Drive Erase Status", 0x10, 12, true},
    {TOKEN_SANITIZE, "Show Drive Sanitize Status", 0x40, 12, false},
    {TOKEN_PATROLREAD, "Show Drive Patrolread Status", 0x02, 8, true},
};

const uint32_t kErrorStatsSize = 516;
const uint8_t kIfSas = 2, kIfSata = 3;

const char* const kPhyLegend =
    "PhyNO-Phy Number |InvalDwdCnt-Invalid Dword count\n"
    "RungDispartyErrCnt-Running Disparity error count \n"
    "LosOfDwrdSynCnt-Loss of Dword synchronization count | PhyResetPrbCnt-Phy reset problem count\n";

uint32_t u32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
uint16_t u16At(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

json::UInt64 counterValue(uint32_t value) { return json::UInt64(value, json::kUInt64Integer); }

}  // namespace

struct ShowDrvOpStatus::Run {
    CpController* controller;
    uint8_t ctrl;
    uint8_t r = 0;
    bool pointInTime = false;
    View view = View::Progress;
    const ProgressView* progress = nullptr;
    json::Array counterRows;
    bool legend = false;
    List<EnclSlotId*>* missing = nullptr;
};

int ShowDrvOpStatus::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "ShowDrvOpStatus::process");
    ArrayList<EnclSlotId*> missing(4);
    // The drive-list step hands over new entries; they go with the run.
    struct MissingOwner {
        ArrayList<EnclSlotId*>& list;
        ~MissingOwner() {
            for (uint16_t i = 0; i < list.listCount(); ++i) delete list.get(i);
        }
    } owner{missing};
    if (cmd == nullptr) {
        handleOuput(-1, "");
        return -1;
    }
    RaidManager* rm = loadModel(controller);
    if (rm == nullptr) {
        handleOuput(-1, "Memory Allocation Failed");
        return -1;
    }
    currentRaidManager = rm;
    Adapter* adapter = nullptr;
    if (rm->getAdapter(&adapter) != 0 || adapter == nullptr) {
        handleOuput(-1, "Failed to communicate with the Controller");
        return -1;
    }
    KeyValueQuery options(cmd->getKeyValueList());
    if (options.count(TOKEN_SANITIZE) > 0) {
        uint32_t supported = 0;
        adapter->isSanitizeSupported(&supported);
        if (supported == 0) {
            handleOuput(-1, "Sanitize is not supported on this controller.");
            return -1;
        }
    }
    Run run;
    run.controller = controller;
    run.ctrl = getCurrentCtrlId();
    run.pointInTime = adapter->isPointInTimeProgressSupported() != 0;
    run.missing = &missing;

    drivecp::DriveList drives = drivecp::newDriveList();
    const uint8_t listed = static_cast<uint8_t>(extractDriveList(controller, cmd, drives.get(), &missing));
    if (!detailedStatusRows->empty()) run.r = 255;
    const bool errorCounters = options.count(TOKEN_ERRORCOUNTERS) > 0;
    if (listed != 0) {
        debugLog(3, "ShowDrvOpStatus::process extractDriveList failed with %d", listed);
        // A busy controller, or one whose enclosures could not be read, named no drive to count
        // the missing slots against.
        if (!errorCounters || listed != 255) {
            handleOuput(-1, "No drive found!");
            return listed;
        }
        missingSlotPass(run);
    }

    for (const ProgressView& v : kProgressViews)
        if (options.count(v.token) > 0) {
            run.progress = &v;
            break;
        }
    if (run.progress != nullptr) {
        *operationName = run.progress->name;
    } else if (options.count(TOKEN_PHY_ERROR_COUNTERS) > 0) {
        run.view = View::PhyCounters;
        *operationName = "Show Phy Error Counters";
    } else if (options.count(TOKEN_SMART) > 0) {
        run.view = View::Smart;
        *operationName = "Show Drive Smart Information";
    } else if (errorCounters) {
        run.view = View::ErrorCounters;
        *operationName = "Show Drive/Cable Error Counters";
    }

    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        PhysicalDevice* pd = drives->get(i);
        drivecp::DriveAddress at = drivecp::addressOf(run.ctrl, pd);
        uint32_t epd = 0;
        pd->isPdEpd(&epd);
        debugLog(4, "ShowDrvOpStatus::process processing the drive %s isEPD=%d", at.path.c_str(), epd);
        uint8_t record[32] = {};
        const int32_t read = pd->getProgress(record);
        debugLog(4, "ShowDrvOpStatus::process calling getProgress with active=0x%lx pause=0x%lx",
                 static_cast<unsigned long>(u32At(record)), static_cast<unsigned long>(u32At(record + 16)));
        if (read != 0) {
            const uint8_t c = drivecp::failByte(read);
            run.r = c;
            addDriveStatusRow(at.path, drivecp::fwText(*this, c), c);
            continue;
        }
        switch (run.view) {
            case View::PhyCounters:
                phyCounterView(run, pd, at.path);
                break;
            case View::ErrorCounters:
                errorCounterView(run, pd, at.path);
                break;
            case View::Smart:
                smartView(run, pd, at.enclId, at.slot, at.path);
                break;
            case View::Progress:
                if (run.progress != nullptr) progressView(run, pd, at.path, record);
                break;
        }
    }
    if (!run.counterRows.empty()) (*responseObject)["Error Counters"] = run.counterRows;
    if (run.legend) (*responseObject)["Legacy Message"] = json::String(kPhyLegend);
    return handleOuput(run.r, "");
}

void ShowDrvOpStatus::missingSlotPass(Run& run) {
    *operationName = "Show Drive/Cable Error Counters";
    const uint8_t count = static_cast<uint8_t>(run.missing->listCount());
    for (uint8_t i = 0; i < count; ++i) {
        EnclSlotId* slot = run.missing->get(i);
        const std::string path = drivecp::pathText(run.ctrl, slot->getEnclId(), slot->getSlotId());
        debugLog(3, "ShowDrvOpStatus::process processing for drive=%s", path.c_str());
        std::unique_ptr<uint8_t[]> reply(new uint8_t[kErrorStatsSize]());
        DcmdMbox mbox;
        mbox.b[1] = 2;
        mbox.s[1] = slot->getSlotId();
        mbox.s[2] = slot->getEnclId();
        const uint8_t status = drivecp::failByte(
            raidcp::sendDcmd(run.controller, VX_DCMD_PD_ERROR_STATS, mbox, reply.get(), kErrorStatsSize));
        debugLog(3, "ShowDrvOpStatus::process get DCMD_PD_ERROR_STATS=%d", status);
        if (status != 0) {
            run.r = status;
            addDriveStatusRow(path, drivecp::fwText(*this, status), status);
            continue;
        }
        json::Object row;
        row["Drive"] = json::String(path);
        row["Error counter for Drive"] = json::String("-");
        // A slot number is 8 bits: its counter lies within the 256 entries of the reply.
        row["Error counter for Slot"] = counterValue(u16At(reply.get() + 4 + 2 * slot->getSlotId()));
        run.counterRows.append(row);
        addDriveStatusRow(path, "-", 0);
    }
}

void ShowDrvOpStatus::progressView(Run& run, PhysicalDevice* pd, const std::string& path, const uint8_t* record) {
    addDriveStatusRow(path, "-", 0);
    json::Object row;
    row["Drive-ID"] = json::String(path);
    const ProgressView& v = *run.progress;
    uint32_t epd = 0;
    pd->isPdEpd(&epd);
    if (epd != 0 && (v.token == TOKEN_INITIALIZATION || v.token == TOKEN_ERASE)) {
        VirtualDisk* vd = nullptr;
        int32_t c = pd->getPdVdConfig(&vd);
        if (c != 0 || vd == nullptr) {
            addDriveStatusRow(path, "failed reading drive config info ", c != 0 ? c : -1);
            return;
        }
        uint8_t ld[36] = {};
        c = vd->getVdProgress(ld);
        if (c != 0) {
            addDriveStatusRow(path, drivecp::fwText(*this, c), c);
            return;
        }
        const uint32_t bit = v.token == TOKEN_ERASE ? 0x10 : 0x04;
        const size_t entry = v.token == TOKEN_ERASE ? 4 : 12;
        drivecp::ProgressEntry e = {(u32At(ld) & bit) != 0, false, u16At(ld + entry), u16At(ld + entry + 2)};
        drivecp::vdProgressRow(e, run.pointInTime, row);
    } else {
        drivecp::ProgressEntry e = {(u32At(record) & v.bit) != 0, (u32At(record + 16) & v.bit) != 0,
                                    u16At(record + v.entry), u16At(record + v.entry + 2)};
        drivecp::driveProgressRow(e, v.canPause, run.pointInTime, row);
    }
    responseArray->append(row);
}

void ShowDrvOpStatus::errorCounterView(Run& run, PhysicalDevice* pd, const std::string& path) {
    uint32_t driveCount = 0, slotCount = 0;
    const uint8_t c = drivecp::failByte(pd->getErrorCounters(&driveCount, &slotCount));
    if (c == 0) {
        json::Object row;
        row["Drive"] = json::String(path);
        row["Error counter for Drive"] = counterValue(driveCount);
        row["Error counter for Slot"] = counterValue(slotCount);
        run.counterRows.append(row);
    }
    addDriveStatusRow(path, "-", c);
    if (c != 0) run.r = c;
}

void ShowDrvOpStatus::phyCounterView(Run& run, PhysicalDevice* pd, const std::string& path) {
    uint8_t interface = 0;
    pd->getDeviceInterface(&interface);
    if (interface != kIfSas && interface != kIfSata) {
        addDriveStatusRow(path, "phy error counters is not supported for the device", -1);
        run.r = 255;
        return;
    }
    std::unique_ptr<uint8_t[]> page(new uint8_t[drivecp::kCounterPage]());
    const int32_t c = pd->getDrvErrCounters(page.get());
    if (c != 0) {
        addDriveStatusRow(path, "failed reading drive phy error counters", c);
        run.r = 255;
        return;
    }
    if (interface == kIfSata) {
        (*responseObject)[path] = drivecp::decodeSataPhyEvents(page.get(), drivecp::kCounterPage);
        return;
    }
    json::Object base;
    base["Drive-ID"] = json::String(path);
    json::Array rows = drivecp::decodeSasPhyPage(page.get(), drivecp::kCounterPage, base);
    if (!rows.empty()) run.legend = true;
    (*responseObject)[path] = rows;
}

void ShowDrvOpStatus::smartView(Run& run, PhysicalDevice* pd, uint16_t enclId, uint8_t slot, const std::string& path) {
    uint8_t interface = 0;
    pd->getDeviceInterface(&interface);
    const std::string key = "Smart Data Info " + drivecp::pathText(run.ctrl, enclId, slot);
    std::unique_ptr<uint8_t[]> data(new uint8_t[drivecp::kCounterPage]());
    const int32_t c = pd->PdSmartInfo(data.get(), drivecp::kCounterPage, interface);
    if (c == 0)
        (*responseObject)[key] =
            json::String(drivecp::smartDump(data.get(), drivecp::kCounterPage), json::kTextWrapped);
    *operationName = "Show Drive Smart Info";
    addDriveStatusRow(path, drivecp::fwText(*this, c), c);
    if (c != 0) run.r = drivecp::failByte(c);
}

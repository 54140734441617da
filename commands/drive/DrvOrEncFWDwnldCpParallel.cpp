// The parallel drive update (one prepare naming every drive in a bitmap, the image sent once) and
// the table of the drives' results.
#include <cstring>
#include <memory>

#include "commands/drive/DriveCpCommon.h"
#include "commands/drive/DrvOrEncFWDwnldCp.h"
#include "commands/drive/DrvOrEncFWDwnldTexts.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/PdFwDownload.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

const uint32_t kReportedIds = 256;
const uint32_t kBlock = 512;

bool bitSet(const uint8_t* map, uint32_t id) { return (map[id / 8] >> (id % 8)) & 1; }

// The model's adapter without a refresh, which would free the drives of the list.
Adapter* adapterOf(RaidManager* rm) {
    Adapter* adapter = nullptr;
    return rm != nullptr && rm->getAdapter(&adapter) == 0 ? adapter : nullptr;
}

}  // namespace

int DrvOrEncFWDwnldCp::parallelDownload(Run& run, ArrayList<PhysicalDevice*>* drives) {
    debugLog(3, "Entering DrvOrEncFWDwnldCp::parallelDownload");
    Adapter* adapter = adapterOf(currentRaidManager);
    if (adapter == nullptr || adapter->isParallelPDFwUpdateSupported() == 0)
        return handleOuput(-1, "FW does not support Parallel Drive FW Update.");
    if (run.mode != 5 && run.mode != 7) return handleOuput(-1, "Invalid mode.");
    std::unique_ptr<VX_PD_FW_DOWNLOAD_PARAMS> record(new VX_PD_FW_DOWNLOAD_PARAMS());
    drvfw::console("Starting microcode update .....please wait...\n");
    if (drives->listCount() == 0) return handleOuput(-1, "No valid Drives found");

    uint8_t reference = 0;
    drives->get(0)->getDeviceInterface(&reference);
    // The image goes to one drive of the map that the pass-through can address.
    int32_t target = -1;
    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        PhysicalDevice* pd = drives->get(i);
        const drivecp::DriveAddress at = drivecp::addressOf(run.ctrl, pd);
        uint8_t interface = 0;
        pd->getDeviceInterface(&interface);
        if (interface != reference) return handleOuput(-1, "Mix of SAS and SATA drives in FW download is not allowed");
        if (!downloadAllowed(pd)) {
            run.overall = 255;
            addDriveStatusRow(at.path, "Operation not allowed.", 255);
            continue;
        }
        uint16_t deviceId = 0;
        const int32_t status = pd->getDeviceId(&deviceId);
        if (status != 0) {
            run.overall = 255;
            addDriveStatusRow(at.path, "Failed to get device ID.", status);
            continue;
        }
        if (deviceId >= kPdFwDownloadMapIds) {
            run.overall = 255;
            addDriveStatusRow(at.path, drvfw::kDeviceIdRange, -1);
            continue;
        }
        if (run.overall != 0) addDriveStatusRow(at.path, "-", 0);
        record->pdFwDownloadMap[deviceId / 8] |= static_cast<uint8_t>(1u << (deviceId % 8));
        if (deviceId <= drvfw::kMaxTargetId) target = deviceId;
    }
    // Nothing is announced or sent without a drive to send it to.
    if (target < 0) return handleOuput(-1, "No valid Drives found");

    uint32_t size = static_cast<uint32_t>(run.image.size()), count = 0;
    if (size == 0 && !run.imageTooLarge) return handleOuput(-1, "Empty File provided.");
    if (const char* refusal = imageRefusalOf(run, reference)) return handleOuput(-1, refusal);
    getImageCmdCount(size, &count, run.mode, run.forceActivate);
    if (run.mode == 5) size = (size + kBlock - 1) / kBlock * kBlock;
    record->downloadCmdCount = static_cast<uint8_t>(count);
    record->imageSize = size;

    std::string text;
    int code = prepareForParallelDownload(run.controller, record.get(), run.force, &text);
    if (code != 0) {
        run.overall = 255;
        DisplayFWDwnloadStatus(run.controller, drives);
        return handleOuput(code, text.empty() ? "Prepare for download failed." : text);
    }
    code = checkControllerReady(run.controller);
    if (code != 0) {
        run.overall = 255;
        return handleOuput(code, "Controller not yet ready for download.");
    }
    drvfw::console("Flashing PD image .....please wait...\n");
    const uint16_t deviceId = static_cast<uint16_t>(target);
    text.clear();
    if (run.mode == 7)
        code = Mode7PdFwDownload(run.controller, deviceId, run.image, reference, false, false, &text);
    else
        code = Mode5PdFwDownload(run.controller, deviceId, run.image, reference, &text);
    if (code != 0) {
        DisplayFWDwnloadStatus(run.controller, drives);
        run.overall = drivecp::failByte(code);
        return handleOuput(code, downloadMessage(code, text));
    }
    return handleOuput(run.overall, "Drive Firmware Download Initiated");
}

int DrvOrEncFWDwnldCp::DisplayFWDwnloadStatus(CpController* controller, ArrayList<PhysicalDevice*>* drives) {
    debugLog(3, "Entering DrvOrEncFWDwnldCp::DisplayFWDwnloadStatus");
    *operationName = "Firmware Download Status";
    Adapter* adapter = adapterOf(currentRaidManager);
    if (adapter == nullptr) return handleOuput(-1, "Failed to communicate with the controller.");
    if (adapter->isParallelPDFwUpdateSupported() == 0)
        return handleOuput(-1, "FW does not support Parallel Drive FW Update.");
    std::unique_ptr<VX_PD_FW_DOWNLOAD_STATUS> reply(new VX_PD_FW_DOWNLOAD_STATUS());
    DcmdMbox mbox;
    mbox.s[0] = 0;
    const int32_t status =
        raidcp::sendDcmd(controller, VX_DCMD_CTRL_PD_FW_DOWNLOAD_STATUS, mbox, reply.get(), sizeof(*reply));
    if (status != 0) return handleOuput(status, getfwerrordescription(status));

    downloadStatusList.clear();
    for (uint32_t id = 0; id < kReportedIds; ++id)
        if (bitSet(reply->inProgressMap, id))
            downloadStatusList.push_back({static_cast<uint16_t>(id), reply->downloadStatus[id]});
    if (downloadStatusList.empty()) {
        if (statusCommand != 0) return handleOuput(-1, "Parallel Drive FW Update is not in progress");
        handleOuput(-1, "");
        return -1;
    }

    json::Array table;
    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        PhysicalDevice* pd = drives->get(i);
        uint16_t deviceId = 0xFFFF;
        pd->getDeviceId(&deviceId);
        const drivecp::DriveAddress at = drivecp::addressOf(getCurrentCtrlId(), pd);
        json::Object info;
        pd->PdInfo(info);
        const DownloadStatus* entry = nullptr;
        for (const DownloadStatus& s : downloadStatusList)
            if (s.deviceId == deviceId) entry = &s;
        json::Object row;
        row["EID:Slot"] = info.find("EID:Slt") != info.end() ? info["EID:Slt"] : json::UnknownElement();
        row["DeviceID"] = json::Integer(deviceId);
        row["RetCode"] = json::Integer(entry != nullptr ? entry->status : -1);
        if (entry == nullptr)
            row["Description"] = json::String("Firmware update not in progress");
        else if (entry->status != 0)
            row["Description"] = json::String(getfwerrordescription(entry->status));
        else
            row["Description"] = json::String("Success");
        table.append(row);
        if (statusCommand != 0) addDriveStatusRow(at.path, "-", 0);
    }
    if (!table.empty()) {
        (*responseObject)["Drive Firmware Download status"] = table;
        (*responseObject)["Legacy Message"] = json::String(getDriveLegend());
    }
    debugLog(3, "Exiting DrvOrEncFWDwnldCp::DisplayFWDwnloadStatus - retCode:%d", 0);
    return 0;
}

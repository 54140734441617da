// The microcode download command: options, then one pass over the drives or the enclosures of
// the path, one "Detailed Status" row per device, and one printed result.
#include "commands/drive/DrvOrEncFWDwnldCp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "access/SystemVmware.h"
#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/drive/DriveCpCommon.h"
#include "commands/drive/DrvOrEncFWDwnldTexts.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "output/ConsoleCapture.h"

namespace {

const int kDefaultDelay = 15;
const int kMaxDelay = 300;
const int kAllowedAttempts = 10;
const unsigned kAllowedWaitSeconds = 30;
const int kStatUnsupportedHardware = 61;
const char* const kEnclosureInProgress = "Expander FW update is in progress. It takes several minutes to complete";

// A source named like the retired package format.
bool deprecatedSource(const std::string& path) {
    const size_t dot = path.find('.');
    if (dot == std::string::npos) return false;
    const std::string ext = path.substr(dot, 4);
    return ext == ".dlp" || ext == ".DLP";
}

std::string orText(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

// The largest image any device's transfer commands carry.
const long kLargestImage = static_cast<long>(std::max(drvfw::maxImageSize(drvfw::kIfSata), drvfw::maxImageSize(0)));

}  // namespace

DrvOrEncFWDwnldCp::DrvOrEncFWDwnldCp() : statusCommand(0), bufferId(0) { *operationName = "Firmware Download"; }

int DrvOrEncFWDwnldCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering DrvOrEncFWDwnldCp::process");
    statusCommand = 0;
    if (cmd == nullptr) return handleOuput(-1, "");
    KeyValueQuery options(cmd->getKeyValueList());
    Run run;
    if (KeyValue* src = options.get(TOKEN_SOURCE_PATH, 0)) {
        run.path = src->getValue();
        if (deprecatedSource(run.path)) return handleOuput(-1, "This command is deprecated.");
        // The image is read once, before the controller is asked anything: every device gets the
        // same bytes. One that cannot be read ends the command; one larger than any device takes
        // is refused by each device.
        const int why = userfile::readAll(run.path, kLargestImage, &run.image);
        run.imageTooLarge = why == userfile::kTooLarge;
        if (why != 0 && !run.imageTooLarge) {
            noteFileRefusal(run.path, why);
            return handleOuput(-1, why == userfile::kEmpty ? "Empty File provided." : "File open failed.");
        }
    }
    RaidManager* rm = raidcp::modelOf(controller);
    if (rm == nullptr) return handleOuput(-1, "Memory Allocation Failed");
    Adapter* adapter = nullptr;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr)
        return handleOuput(-1, "Failed to communicate with the Controller.");
    currentRaidManager = rm;
    run.controller = controller;
    run.ctrl = getCurrentCtrlId();

    const bool drivesNamed = options.count(TOKEN_OBJ_SLOT) > 0;
    drivecp::DriveList drives = drivecp::newDriveList();
    if (drivesNamed) {
        int listed = 0;
        if (!listDrives(controller, cmd, drives.get(), &listed)) return listed;
        if (!detailedStatusRows->empty()) run.overall = 255;
    }
    if (options.count(TOKEN_STATUS) > 0) {
        statusCommand = 1;
        if (!drivesNamed) return handleOuput(-1, "reading PD list failed");
        const int shown = DisplayFWDwnloadStatus(controller, drives.get());
        return handleOuput(shown != 0 ? shown : run.overall, "None");
    }
    run.delay = kDefaultDelay;
    if (KeyValue* delay = options.get(TOKEN_DELAY, 0)) {
        run.delay = delay->getIntValue();
        if (run.delay < 1 || run.delay > kMaxDelay)
            return handleOuput(-1, "Please enter a delay range between 1 and 300.");
    }
    if (KeyValue* mode = options.get(TOKEN_MODE, 0)) {
        run.mode = mode->getUCharValue();
        run.defaultMode = false;
        if (run.mode == 0) {
            if (options.count(TOKEN_MODE_E) > 0)
                run.modeE = true;
            else if (options.count(TOKEN_MODE_F) > 0)
                run.modeF = true;
            else
                return handleOuput(-1, "Unsupported mode.");
            if (options.count(TOKEN_OFFLINE) == 0)
                return handleOuput(-1, "For Mode-e and mode-f, offline option is mandatory");
        }
    }
    if (!run.modeE && !run.modeF && run.mode != 5 && run.mode != 7) return handleOuput(-1, "Unsupported mode.");
    run.activateNow = options.count(TOKEN_ACTIVATENOW) > 0;
    run.forceActivate = options.count(TOKEN_FORCEACTIVATE) > 0;
    run.force = options.count(TOKEN_FORCE) > 0;

    // Progress lines go with the answer, so that a JSON run still prints one document.
    beginTextAnswer();
    if (drivesNamed && options.count(TOKEN_PARALLEL) > 0) return parallelDownload(run, drives.get());
    if (drivesNamed)
        driveLoop(run, drives.get());
    else
        enclosureLoop(run, cmd);
    debugLog(3, "Exiting DrvOrEncFWDwnldCp::process overall status=%d", run.overall);
    return handleOuput(run.overall, "");
}

bool DrvOrEncFWDwnldCp::downloadAllowed(PhysicalDevice* pd) {
    for (int attempt = 1; attempt <= kAllowedAttempts; ++attempt) {
        uint8_t notAllowed = 1;
        if (pd->isPdFwDownloadNotAllowed(&notAllowed) == 0 && notAllowed == 0) return true;
        drvfw::console("MicroCode Update Operation not allowed. Retrying...\n");
        SystemVmware::getInstance()->sleepSeconds(kAllowedWaitSeconds);
    }
    return false;
}

void DrvOrEncFWDwnldCp::driveLoop(Run& run, ArrayList<PhysicalDevice*>* drives) {
    for (uint16_t i = 0; i < drives->listCount(); ++i) {
        PhysicalDevice* pd = drives->get(i);
        const drivecp::DriveAddress at = drivecp::addressOf(run.ctrl, pd);
        drvfw::console("Starting microcode update .....please wait...\n");
        if (!downloadAllowed(pd)) {
            run.overall = 255;
            addDriveStatusRow(at.path, "Operation not allowed.", -1);
            continue;
        }
        uint16_t deviceId = 0;
        int32_t status = pd->getDeviceId(&deviceId);
        if (status != 0) {
            run.overall = 255;
            addDriveStatusRow(at.path, "Failed to get device ID.", status);
            continue;
        }
        uint8_t interface = 0;
        status = pd->getDeviceInterface(&interface);
        if (status != 0) {
            run.overall = 255;
            addDriveStatusRow(at.path, "Failed to get device type.", status);
            continue;
        }
        if (deviceId > drvfw::kMaxTargetId) {
            run.overall = 255;
            addDriveStatusRow(at.path, drvfw::kDeviceIdRange, -1);
            continue;
        }
        Outcome out =
            run.modeE || run.modeF ? deferredDrive(run, deviceId, interface) : downloadDrive(run, deviceId, interface);
        if (out.code != 0) run.overall = out.status;
        addDriveStatusRow(at.path, out.code != 0 ? out.message : "-", out.code);
    }
}

const char* DrvOrEncFWDwnldCp::imageRefusalOf(Run& run, uint8_t interface) {
    const char* refusal =
        drvfw::imageRefusal(run.imageTooLarge ? UINT32_MAX : static_cast<uint32_t>(run.image.size()), interface);
    if (refusal != nullptr && !run.sizeNoted) {
        noteFileRefusal(run.path, userfile::kTooLarge);
        run.sizeNoted = true;
    }
    return refusal;
}

DrvOrEncFWDwnldCp::Outcome DrvOrEncFWDwnldCp::downloadDrive(Run& run, uint16_t deviceId, uint8_t interface) {
    if (const char* refusal = imageRefusalOf(run, interface)) return {-1, 255, refusal};
    std::string text;
    int code = prepareForDownload(run.controller, deviceId, run.image, run.mode, run.forceActivate, &text);
    if (code != 0) return {code, 255, orText(text, "Prepare for download failed.")};
    code = checkControllerReady(run.controller);
    if (code != 0) return {code, 255, "Adapter not yet ready for download."};
    drvfw::console("Flashing PD image .....please wait...\n");
    text.clear();
    if (run.mode == 7)
        code = Mode7PdFwDownload(run.controller, deviceId, run.image, interface, false, run.forceActivate, &text);
    const bool fallback = code != 0 && run.defaultMode;
    if (fallback) {
        debugLog(3, "DrvOrEncFWDwnldCp::downloadDrive mode 7 failed with %d, trying mode 5", code);
        run.mode = 5;
        std::string prepared;
        const int again =
            prepareForDownload(run.controller, deviceId, run.image, run.mode, run.forceActivate, &prepared);
        if (again != 0) return {again, 255, orText(prepared, "Prepare for download failed.")};
        const int ready = checkControllerReady(run.controller);
        if (ready != 0) return {ready, 255, "Controller not yet ready for download."};
    }
    if ((fallback || run.mode == 5) && !run.forceActivate) {
        text.clear();
        code = Mode5PdFwDownload(run.controller, deviceId, run.image, interface, &text);
    }
    if (code == 0) return {};
    return {code, drivecp::failByte(code), downloadMessage(code, text)};
}

std::string DrvOrEncFWDwnldCp::downloadMessage(int code, const std::string& text) {
    if (code == kStatUnsupportedHardware) return "Unsupported Hardware";
    return text.empty() ? drivecp::fwText(*this, code) : text;
}

DrvOrEncFWDwnldCp::Outcome DrvOrEncFWDwnldCp::deferredDrive(Run& run, uint16_t deviceId, uint8_t interface) {
    if (run.modeE) {
        if (interface == drvfw::kIfSata) return {-1, 255, "ModeE PD FW Flash is not supported on SATA Drives."};
        if (const char* refusal = imageRefusalOf(run, interface)) return {-1, 255, refusal};
    }
    int code = sendEnableOfflineCmd(run.controller, true);
    if (code != 0) return {code, 255, orText(getfwerrordescription(code), "Enable Offline failed.")};
    Outcome out;
    std::string text;
    if (run.modeE) {
        code = ModeEPdFwDownload(run.controller, deviceId, run.image, interface, &text);
        if (code != 0) out = {code, 255, orText(text, "Mode E download failed.")};
    }
    if (out.code == 0 && (run.modeF || run.activateNow)) {
        code = ModeFPdFwdownLoad(run.controller, deviceId, interface, &text);
        if (code != 0) {
            out = {code, drivecp::failByte(code), orText(text, "Mode F activate failed.")};
        } else {
            code = sendInquiryCommand(run.controller, deviceId, run.delay);
            if (code != 0) out = {code, 255, "Failed in standard Inquiry."};
        }
    }
    // The offline mode goes off after every successful enable, whatever failed in between.
    code = sendEnableOfflineCmd(run.controller, false);
    if (code != 0 && out.code == 0) out = {code, 255, orText(getfwerrordescription(code), "Disable Offline failed.")};
    return out;
}

void DrvOrEncFWDwnldCp::enclosureLoop(Run& run, CmdObject* cmd) {
    std::vector<uint16_t> complete, listed;
    const int32_t lists = getEnclosureIds(run.controller, &complete, &listed);
    debugLog(3, "DrvOrEncFWDwnldCp::enclosureLoop enclosure lists status=%d count=%d", lists,
             static_cast<int>(complete.size()));
    // A busy controller has not said which enclosures it holds: none is "not present".
    if (lists == cpaccess::kControllerBusy) {
        run.overall = cpaccess::kControllerBusy;
        handleOuput(cpaccess::kControllerBusy, cpaccess::kControllerBusyText);
        return;
    }
    KeyValueQuery options(cmd->getKeyValueList());
    if (KeyValue* id = options.get(TOKEN_BUFFERID, 0)) bufferId = static_cast<uint8_t>(id->getUIntValue());
    std::vector<uint16_t> ids;
    if (LinkedList<KeyValue*>* all = cmd->getKeyValueList())
        for (LinkedList<KeyValue*>::Iterator it = all->begin(); it != all->end(); ++it)
            if (*it != nullptr && (*it)->getTokenId() == TOKEN_OBJ_ENCLOSURE) ids.push_back((*it)->getUShortValue());
    for (uint16_t id : ids) {
        char name[32];
        std::snprintf(name, sizeof(name), "/c%d/e%d", run.ctrl, id);
        if (std::find(complete.begin(), complete.end(), id) == complete.end()) {
            run.overall = 255;
            addDriveStatusRow(name, "Enclosure Device not present.", -1);
            continue;
        }
        if (id > drvfw::kMaxTargetId) {
            run.overall = 255;
            addDriveStatusRow(name, drvfw::kDeviceIdRange, -1);
            continue;
        }
        const Outcome out = downloadEnclosure(run, id);
        if (out.code != 0) run.overall = 255;
        addDriveStatusRow(name, out.code != 0 ? out.message : kEnclosureInProgress, out.code);
    }
    if (run.overall == 0) handleOuput(0, kEnclosureInProgress);
}

DrvOrEncFWDwnldCp::Outcome DrvOrEncFWDwnldCp::downloadEnclosure(Run& run, uint16_t deviceId) {
    std::string text;
    auto failed = [this, &text](int code) {
        return Outcome{code, 255, orText(getfwerrordescription(code), text.c_str())};
    };
    if (!run.modeF)
        if (const char* refusal = imageRefusalOf(run, 0)) return {-1, 255, refusal};
    if (!run.modeE && !run.modeF) {
        int code = prepareForDownload(run.controller, deviceId, run.image, run.mode, run.forceActivate, &text);
        if (code != 0) return {code, 255, orText(text, "Prepare for download failed.")};
        text.clear();
        if (run.mode == 7)
            code = Mode7PdFwDownload(run.controller, deviceId, run.image, 0, false, run.forceActivate, &text);
        else
            code = Mode5PdFwDownload(run.controller, deviceId, run.image, 0, &text);
        return code != 0 ? failed(code) : Outcome();
    }
    int code = sendEnableOfflineCmd(run.controller, true);
    if (code != 0) return {code, 255, orText(getfwerrordescription(code), "Enable Offline failed.")};
    Outcome out;
    if (run.modeE) {
        code = ModeEPdFwDownload(run.controller, deviceId, run.image, 0, &text);
        if (code != 0) out = failed(code);
    }
    if (out.code == 0 && (run.modeF || run.forceActivate)) {
        code = ModeFPdFwdownLoad(run.controller, deviceId, 0, &text);
        if (code != 0)
            out = failed(code);
        else
            debugLog(3, "DrvOrEncFWDwnldCp::downloadEnclosure INQUIRY after activation: %d",
                     sendInquiryCommand(run.controller, deviceId, run.delay));
    }
    code = sendEnableOfflineCmd(run.controller, false);
    if (code != 0 && out.code == 0) out = {code, 255, orText(getfwerrordescription(code), "Disable Offline failed.")};
    return out;
}

// The enclosure ids behind the drive processors' drive lists.
#include "commands/drive/DriveCp.h"

#include "commands/drive/DriveCpCommon.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "model/RaidManager.h"

RaidManager* DriveCp::loadModel(CpController* controller) {
    RaidManager* rm = raidcp::modelOf(controller);
    if (rm == nullptr) return nullptr;
    rm->refresh();
    currentRaidManager = rm;
    return rm;
}

bool DriveCp::listDrives(CpController* controller, CmdObject* cmd, ArrayList<PhysicalDevice*>* out, int* result) {
    *result = extractDriveList(controller, cmd, out);
    if (*result == 0) return true;
    handleOuput(*result, "No drive found!");
    return false;
}

void DriveCp::actionRow(const std::string& path, int code, uint8_t* overall) {
    if (code == 0) {
        addDriveStatusRow(path, "-", 0);
        return;
    }
    *overall = drivecp::failByte(code);
    failedRow(path, code);
}

void DriveCp::failedRow(const std::string& path, int code) { failedRow(path, code, drivecp::fwText(*this, code)); }

void DriveCp::failedRow(const std::string& path, int code, const std::string& text) {
    if (code == cpaccess::kControllerBusy) busyDrive = true;
    addDriveStatusRow(path, text, code);
}

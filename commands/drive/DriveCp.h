// The base of the drive processors: the drive-list step with the controller's enclosures.
#pragma once

#include <cstdint>
#include <vector>

#include <string>

#include "dispatch/ControllerAccess.h"
#include "dispatch/DriveListCp.h"

class CmdObject;
class CpController;
class EnclSlotId;
class PhysicalDevice;
class RaidManager;

class DriveCp : public DriveListCp {
protected:
    // The controller's model, refreshed, made the current one; null when there is none.
    RaidManager* loadModel(CpController* controller);
    // The drives of the command's path; false after "No drive found!" was printed, *result then
    // holding the drive-list step's answer.
    bool listDrives(CpController* controller, CmdObject* cmd, ArrayList<PhysicalDevice*>* out, int* result);
    // The row of a drive action: "-" for 0, else the firmware text, the code failing *overall.
    void actionRow(const std::string& path, int code, uint8_t* overall);
    // The row of a drive whose action failed with code, its firmware text; a busy code is kept.
    void failedRow(const std::string& path, int code);
    void failedRow(const std::string& path, int code, const std::string& text);
    // The result of a walk over the drives: busy once a drive answered busy, whatever the later
    // drives answered; else overall.
    int walkResult(int overall) const { return busyDrive ? cpaccess::kControllerBusy : overall; }

private:
    bool busyDrive = false;
};

// The base of the drive processors: the drive-list step with the controller's enclosures.
#pragma once

#include <cstdint>
#include <vector>

#include <string>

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
};

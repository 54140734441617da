// What the two locate processors of IT-family adapters share: the drives of the command, one
// locate request per disk and its status row.
#pragma once

#include <cstdint>
#include <string>

#include "itcommands/common/ITDriveListCp.h"

class CmdObject;
class CpController;

class ITLocateCp : public ITDriveListCp {
protected:
    struct Texts {
        const char* entering;
        const char* driveCount;
        const char* succeeded;
    };
    // The locate step of the processor: the library status.
    virtual int locateStep(uint8_t type, uint32_t libCtrlId, uint16_t deviceId) = 0;
    // The command: drives from the options, disks (device type 0) located, others skipped.
    int locateDrives(CpController* cpController, CmdObject* cmd, const Texts& texts);
    // Sends the locate packet (command 2.8 or 2.9) for the device id; the library status.
    int sendLocate(uint8_t type, uint32_t libCtrlId, uint16_t deviceId, uint8_t command);
};

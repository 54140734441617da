// What the simulated drives answer to commands sent through the controller: SCSI commands
// (SAS drives, and SATA drives through the ATA pass-through CDBs), SATA register FISes through
// STP, and NVMe admin commands. Each family keeps a table keyed by
// its command code; a code not in the table is refused as the device would refuse it.
#pragma once

#include <cstdint>

#include "platform/simfw/DriveInfoReads.h"
#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

struct DeviceIo {
    const uint8_t* command = nullptr;  // CDB, FIS (20 bytes) or NVMe command (64 bytes)
    uint8_t commandLength = 0;
    uint8_t direction = 0;  // 1 to the device, 2 from it
    uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t returned = 0;  // bytes of data answered
    uint8_t sense[18] = {};
    bool check = false;  // check condition: the sense data holds why
};

// Each answers the firmware status: 0, or 45 when the device ended the command with an error.
uint32_t driveScsi(simhost::SimHost& host, json& ctrl, json& drive, DeviceIo& io);
uint32_t driveAta(simhost::SimHost& host, json& ctrl, json& drive, DeviceIo& io);
uint32_t driveNvme(simhost::SimHost& host, json& ctrl, json& drive, DeviceIo& io);

// Drive fields the drive-info record takes from the state beyond the basic ones (the drive's
// members as `reads` found them).
void applyDriveDetail(const json& drive, const DriveInfoReads& reads, void* pdInfo);

}  // namespace simfw

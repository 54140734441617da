// The operating system's view of an IR3 adapter: which OS device each volume and bare drive is,
// the n-th device of a controller, a device node from its by-id link, and adapter rescans.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"
#include "qxcore/QxDriveMap.h"

namespace qxir3 {

enum : uint32_t {
    QX_ERR_OS_DRIVE_COUNT = 0x801C,
};

const uint32_t kLdVpd83ListSize = 25604;
const uint32_t kLdVpd83EntrySize = 100;
const uint32_t kDriveMapSize = qxcore::kDriveMapSize;
const uint32_t kDriveMapEntries = qxcore::kDriveMapEntries;
const uint32_t kDriveMapEntrySize = qxcore::kDriveMapEntrySize;
const uint32_t kMaxDeviceUids = qxcore::kMaxDeviceUids;
const uint32_t kMaxDevicePaths = qxcore::kMaxDevicePaths;
const uint32_t kOsVpdSize = qxcore::kOsVpdSize;
// The stored INQUIRY page of a bare drive.
const uint32_t kDriveVpdSize = qxcore::kDriveVpdSize;
const uint32_t kOsDeviceNameSize = 256;
const uint32_t kDeviceNodeLinkSize = 15;

uint32_t GetAllLdVpd83(uint32_t ctrlId, uint8_t* list);
uint32_t vmware_GetOSDriveFunc(const uint8_t* list, uint8_t* map);
uint32_t GetLdOsDriveMapFunc(uint32_t ctrlId, uint8_t* map);
uint32_t GetDriveMapInfoFunc(uint32_t ctrlId, uint8_t* map);
// The UID of the controller's n-th OS device into name (kOsDeviceNameSize bytes).
uint32_t get_vm_os_device_name_from_device_number(uint32_t ctrlId, uint32_t deviceNumber, char* name);
// The device node of a UID (node holds at least kDeviceNodeLinkSize + 1 bytes).
uint32_t map_deviceUID_to_device_node(const char* uid, char* node);
uint32_t qx_vmware_rescan(uint32_t ctrlId);

// Handlers of the library commands.
uint32_t GetLdOsDriveMap(QxLibCmdParam* packet);
uint32_t GetDriveMapInfo(QxLibCmdParam* packet);

}  // namespace qxir3

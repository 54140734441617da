// Controller discovery of the IR3 library: the management-interface scan, the control-device scan,
// IOC facts and IOC page 6 (the mode), the attached SAS addresses, the PCI configuration space.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const uint32_t kMgmtScanInstances = 1024;
const uint32_t kControlScanIocs = 255;
const uint32_t kIocInfoRecord = 92;
const uint32_t kSignatureBase = 0xFA000000;
const char kInterfaceName[] = "kelmsgIoctlInterface";
const char kVendorName[] = "Qen";
const uint32_t kIntegratedRaid = 0x1000;

// Fills the table and the 260-byte list.
uint32_t DiscoverCtrl(uint8_t* list);
uint32_t vmwareNativeDriverDiscovery();
uint32_t OSSpecificDiscoverCtrl();
uint32_t GetIOCPage6(uint32_t ctrlId, uint8_t** page);
// The controller record's directly attached SAS addresses.
uint32_t GetSASPhyConnectionOfCtrl(uint32_t ctrlId);
// The first length bytes (at most 256) of the controller's PCI configuration space: from the
// driver, else from the PCI tool; 0x8017 when neither gives it.
uint32_t GetConfigSpaceFromBSF(uint32_t ctrlId, uint8_t* out, uint32_t length);
// The path of the program named in name (size bytes, NUL-terminated) as "which" finds it, written
// over the name; null when it finds none in the platform's tool folders.
const char* GetConfigUtility(char* name, uint32_t size);
uint32_t GetPCIInfo(QxLibCmdParam* packet);
uint32_t qx_proc_get_host_no(uint32_t ctrlId, uint32_t* host);

}  // namespace qxir3

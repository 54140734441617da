// Library initialisation, controller discovery, exit and the PCI configuration space.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

uint32_t InitLib(QxLibCmdParam* packet);
uint32_t DiscoverCtrl(uint8_t* list);
uint32_t vmwareNativeDriverDiscovery();
uint32_t OSSpecificInit();
uint32_t OSSpecificDiscoverCtrl();
uint32_t OSSpecificInitialize();
uint32_t GetAdapterInfo(uint32_t ctrlId, uint8_t* record80);
uint32_t GetPCIInfoFunc(uint32_t ctrlId, uint8_t* buffer, uint32_t length);
// The discovery read that failed for a listed controller and its status; null when none did.
const char* DiscoveryFailure(uint32_t ctrlId, uint32_t* status);
// See ControlDeviceNumberIT.
int32_t ControlDeviceNumber(uint32_t ctrlId, bool* typeUnknown);
// Command 0.9: stops the threads and cleans the library up once; always 0.
uint32_t ExitLib();
// The clean-up of exit and of process end; does its work only the first time.
void CleanLibrary();

const char kInterfaceName[] = "kelmsgIoctlInterface";
const char kVendorName[] = "Qen";
const uint32_t kSignatureBase = 0xFC000000;
const uint32_t kMaxMinorVersion = 1023;
const uint32_t kNativeAdapterInfoSize = 92;

}  // namespace qxit

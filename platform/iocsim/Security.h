// The simulated IOC's security control tool: certificate signing requests, certificate-chain
// import and slot invalidation over the adapter's security pages.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/iocsim/Ioc.h"

namespace iocsim {

// IOC statuses of the security control tool.
enum : uint16_t {
    kIocUnsupported = 0x0007,
    kIocInvalidState = 0x0008,
    kIocImportWithoutExport = 0x0080,
    kIocExportInProgress = 0x0081,
    kIocChainInvalid = 0x00C0,
    kIocSlotLocked = 0x00C2,
};

// The security page of a slot that holds nothing.
std::vector<uint8_t> emptySecurityPage();

// Answers a security control request (toolbox tool 9) of the adapter; writes the reply within
// its size and sets *changed when a slot changed. Answers the IOC status.
uint16_t securityControl(Ioc& ioc, json& adapter, const Exchange& x, bool* changed);

}  // namespace iocsim

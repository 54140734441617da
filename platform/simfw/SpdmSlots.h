// The simulated controller's SPDM certificate slots: security page 0 of a slot, invalidation,
// CSR export and certificate-chain import, kept in the state as "spdmSlots".
#pragma once

#include <cstdint>

#include "platform/simfw/Handlers.h"

namespace simfw {

// Security page 0 of (group, slot) into data; 170 when the slot holds nothing.
uint32_t readSecurityPage0(const json& ctrl, uint8_t group, uint8_t slot, uint8_t* data, uint32_t length);
uint32_t invalidateSlot(Context& c);
uint32_t exportCsr(Context& c);
uint32_t importChain(Context& c);

}  // namespace simfw

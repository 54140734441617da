// SMP requests to the expanders behind an IR3 adapter, and the library command over them.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

// The SMP request block: target SAS address (0-7), SAS status out (9), timeout (10-11), response
// length (16-19), request length (20-23), the response area from 24, then the request frame.
const uint32_t kSmpBlockHead = 24;
const uint32_t kSmpRequestHead = 32;
const uint32_t QX_ERR_SMP_DATA_OVERRUN = 0x4091;

// Sends the block's request to its expander; room is the bytes the block may use. The response
// and the request must lie inside room, and the request inside one request frame.
uint32_t FireSMPCmd(uint32_t ctrlId, uint8_t* block, uint32_t room);

// Handler of QX_SMP_PASSTHRU.
uint32_t SendSMPPassthru(QxLibCmdParam* packet);

}  // namespace qxir3

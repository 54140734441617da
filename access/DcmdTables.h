// Per-opcode data length, frame flags and forced mailbox byte of DCMDs and driver commands,
// answered from the opcode vocabulary of firmware/.
#pragma once

#include <cstdint>

#include "firmware/DcmdVocabulary.h"

// An opcode the vocabulary does not list travels with this length.
const uint32_t kUnlistedLength = kDcmdUnlistedLength;

// Frame flags of a direction: 0x01 no data, 0x09 host to controller, 0x11 controller to host, 0x19 both.
uint16_t dcmdFlagsOf(DcmdDirection direction);

uint32_t dcmdDataLength(uint32_t opcode, uint32_t callerSize);
uint16_t dcmdFrameFlags(uint32_t opcode);
// The index of the mailbox byte forced to 1, or -1.
int dcmdForcedMboxByte(uint32_t opcode);
uint32_t dcmdPrvDataLength(uint32_t opcode, uint32_t callerSize);
uint16_t dcmdPrvFrameFlags(uint32_t opcode);
uint32_t driverDataLength(uint32_t opcode, uint32_t callerSize);
uint16_t driverFrameFlags(uint32_t opcode);

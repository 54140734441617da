// One DCMD to a RAID-family controller, and the controller-info read several callers repeat.
#pragma once

#include <cstdint>

#include "access/DcmdMbox.h"
#include "firmware/CtrlInfo.h"

class Controller;

// Sends the command with `size` bytes of data (0: none); the command's status, -1 without a controller.
int32_t sendDcmd(Controller* controller, uint32_t opcode, const DcmdMbox& mbox, void* data, uint32_t size);
// The same for a read the drive lists are built from: a busy answer, as a short one, is asked
// once more.
int32_t sendListRead(Controller* controller, uint32_t opcode, const DcmdMbox& mbox, void* data, uint32_t size);

// Reads VX_CTRL_INFO into a zeroed record; the command's status.
int32_t readCtrlInfo(Controller* controller, VX_CTRL_INFO* info);

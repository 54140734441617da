// The IR3 controller library: its one entry point.
#pragma once

#include "firmware/QxLibCmd.h"

// One 36-byte packet in, a library status out.
int ProcessLibCommandIR3(QxLibCmdParam* packet);
// The discovery read that failed for a listed controller (a static text) and its status, or null:
// such a controller keeps its place in the list, and every command for it answers that status.
const char* DiscoveryFailureIR3(uint32_t ctrlId, uint32_t* status);
// The control-device number a listed controller was found at, -1 when a management interface
// showed it; *typeUnknown: its adapter information failed there, so that its type is not known.
int32_t ControlDeviceNumberIR3(uint32_t ctrlId, bool* typeUnknown);
// How many driver requests of the calling thread the driver stayed busy for (after the busy
// retries), whatever the packets that sent them answered.
uint32_t DriverStayedBusyIR3();
// A mark of the page requests of the calling thread so far, and the page whose latest request
// since a mark failed with `status` (a header or read short, refused or failed; a write): its page
// type (an extended page's extended type), number and whether it was a write; 0 when none.
uint32_t PageMarkIR3();
uint32_t FailedPageIR3(uint32_t mark, uint32_t status, uint8_t* type, uint8_t* number, uint8_t* write);
// The SCSI read the library sent a device of controller ctrlId for itself whose latest outcome since
// a page mark failed with `status`: its operation code, what it asked besides (a page, an ATA
// command; 0xFFFF for none) and the device's id (0xFFFF when the device is not listed); 0 when none.
uint32_t FailedScsiReadIR3(uint32_t ctrlId, uint32_t mark, uint32_t status, uint8_t* opcode, uint16_t* detail,
                           uint16_t* deviceId);
// Before each packet of the calling thread: whether a command is watched, whether its changes are
// barred (the driver stayed busy before its first change) and whether one went out already; no
// request that changes an adapter is sent while barred.
void GateChangesIR3(bool watching, bool barred, bool changed);
// How many requests that change an adapter the calling thread sent.
uint32_t ChangesSentIR3();

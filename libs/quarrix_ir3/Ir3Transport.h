// Driver transport of the IR3 library: MPI request frames and driver control calls over the
// control device or the management interface, with the busy retry.
#pragma once

#include <cstdint>

#include "qxcore/QxTransport.h"

namespace qxir3 {

using QX_MPI_IOCTL_S = qxcore::MpiRequest;
using qxcore::kBusyCounterLimit;
using qxcore::kBusyRetryMs;
using qxcore::kControlHeader;
using qxcore::kMinTimeout;
// The largest request frame the transport copies behind its header.
const uint32_t kMaxFrameSize = 256;

// Driver control calls: ioctl request numbers (control device) and callback ids.
enum : uint32_t {
    kIoctlIocInfo = 0xC05C4C11,
    kIoctlPciConfig = 0xC1184C11,
    kIoctlMpi = 0xC0384C14,
    kIoctlEventQuery = 0xC0204C15,
    kIoctlEventEnable = 0xC01C4C16,
    kIoctlEventReport = 0xC0D44C17,
    kIoctlHardReset = 0xC00C4C18,
};
enum : uint32_t {
    kCbIocInfo = 16,
    kCbPciConfig = 17,
    kCbMpi = 18,
    kCbEventQuery = 19,
    kCbEventEnable = 20,
    kCbEventReport = 21,
    kCbHardReset = 22,
    kCbEventNotify = 24,
};

extern uint32_t VMWARE_NATIVE_DRV_SUPPORT;
extern int ghVastaDev;
const uint32_t kMgmtHandles = 1024;
extern uint32_t mgmtHandle[kMgmtHandles];

uint32_t SendMpiIoctl(QX_MPI_IOCTL_S* request);
uint32_t SendKelmsgIoctl(QX_MPI_IOCTL_S* request);
// call: the ioctl request number or the callback id, whichever road is in use.
uint32_t DriverPassThru(uint32_t ctrlId, uint32_t call, void* payload, uint32_t size, uint32_t* out);
// The errno of the last driver control call the driver refused.
int LastDriverError();
// The road's call for IOC information and the other control calls.
uint32_t IocInfoCall();
uint32_t PciConfigCall();
uint32_t GetIocInfo(uint32_t ctrlId, uint8_t* payload80);
uint32_t ResetControllerFunc(uint32_t ctrlId);
uint32_t OsSpecificInit();
void DestroyMgmtHandles();
void QXMsSleep(uint32_t ms);

}  // namespace qxir3

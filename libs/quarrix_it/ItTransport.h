// Driver transport: MPI requests, driver control requests and the hard reset, over the control
// device or the management interface.
#pragma once

#include <cstdint>

#include "qxcore/QxTransport.h"

namespace qxit {

using QX_MPI_IOCTL_S = qxcore::MpiRequest;
using qxcore::kBusyCounterLimit;
using qxcore::kBusyRetryMs;
using qxcore::kControlHeader;
using qxcore::kMgmtMpiRecordSize;
using qxcore::kMinTimeout;
using qxcore::kMpiRecordHeader;
using qxcore::MpiExchange;

const uint32_t kIoctlMpiCommand = 0xC0384C14;
const uint32_t kIoctlHardReset = 0xC00C4C18;

// Driver control requests (the same numbers are the management callbacks).
enum : uint32_t {
    kReqAdapterInfo = 16,
    kReqPciInfo = 17,
    kReqMpi = 18,
    kReqEventQuery = 19,
    kReqEventEnable = 20,
    kReqEventReport = 21,
    kReqHardReset = 22,
    kCbEventNotify = 24,
};

extern uint32_t VMWARE_NATIVE_DRV_SUPPORT;
extern int ghVastaDev;
// Management handle per controller slot; 0 = none.
extern uint32_t mgmtHandle[64];

uint32_t SendMpiIoctl(QX_MPI_IOCTL_S* request);
uint32_t SendKelmsgIoctl(QX_MPI_IOCTL_S* request);
uint32_t DriverPassThru(uint32_t ctrlId, uint32_t request, void* buffer, uint32_t length, uint32_t* out);
// The errno of the last driver control request the driver refused.
int LastDriverError();
uint32_t ResetControllerFunc(uint32_t ctrlId);
uint16_t DestroyMgmtHandles();
// Frees every buffer of a request and clears the pointers.
void FreeMpiIoctlBuffers(QX_MPI_IOCTL_S* request);

}  // namespace qxit

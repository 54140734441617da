// Driver transport: the records of both roads, the busy retry and the time-out floor.
#include "libs/quarrix_it/ItTransport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"

namespace qxit {

// Carries requests to the driver over one of two roads: ioctls on a single control device, or
// calls on a management handle kept for each controller slot. This flag picks the road for MPI
// requests, pass-through calls and resets alike, so it and the matching handle have to be set
// before the first request. The record layouts and retries are left to qxcore, which gets a
// callback that makes one driver call. DestroyMgmtHandles gives the management handles back at the
// end.
uint32_t VMWARE_NATIVE_DRV_SUPPORT = 0;
// Control device of the ioctl road; a negative value means it is not open.
int ghVastaDev = -1;
// Indexed by controller slot; 0 means the slot has no handle.
uint32_t mgmtHandle[64];

namespace {

// Written only when a DriverPassThru call fails. A later success does not clear it, so read it
// right after a failure.
int lastDriverError = 0;

// The slot index of a controller, or -1.
int slotOf(uint32_t ctrlId) {
    uint8_t index = GetCtrlIndex(ctrlId);
    // Indexes of 64 and above become -1, which keeps callers inside mgmtHandle.
    return index < 64 ? index : -1;
}

// A request the driver stayed busy for answers busy; any other failure is a failed request.
uint32_t transportStatus(const qxcore::DriverResult& result) {
    if (result.outcome == qxcore::kDriverDone) return QX_SUCCESS;
    return result.outcome == qxcore::kDriverBusy ? QX_ERR_DRIVER_BUSY : QX_ERR_IOCTL_FAILED;
}

}  // namespace

// The null check comes before the choice of road because SendKelmsgIoctl reads the request at
// once.
uint32_t SendMpiIoctl(QX_MPI_IOCTL_S* request) {
    if (request == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    if (VMWARE_NATIVE_DRV_SUPPORT != 0) return SendKelmsgIoctl(request);
    QX_IT_CTRL_S* ctrl = GetCtrl(request->ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    // The callback makes a single attempt; QXMsSleep is passed along for the waits between
    // attempts while the driver is busy.
    qxcore::DriverResult result = qxcore::SendControlMpi(
        ctrl->m_handle, request,
        [](uint8_t* record) { return itPlatform()->ioctlDevice(ghVastaDev, kIoctlMpiCommand, record); }, QXMsSleep);
    if (result.outcome == qxcore::kDriverNotSent) {
        QXLOG(kLogError, "[pMpiCmd] Memory Alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    // Only a refusal carries a return code and errno worth logging; a busy driver shows in the
    // returned status.
    if (result.outcome == qxcore::kDriverRefused)
        QXLOG(kLogError, "Linux IOCTL Failed, rval = 0x%x, errno = 0x%x", static_cast<unsigned>(result.rc),
              static_cast<unsigned>(result.error));
    uint32_t rval = transportStatus(result);
    QXLOG(kLogTrace, "Exit. rval=0x%x", rval);
    return rval;
}

// The management road of SendMpiIoctl. The request must not be null. The adapter is named by
// mgmtIocNumber here, not by m_handle, and the slot picks the handle.
uint32_t SendKelmsgIoctl(QX_MPI_IOCTL_S* request) {
    QXLOG(kLogTrace, "Entry");
    QX_IT_CTRL_S* ctrl = GetCtrl(request->ctrlId);
    int slot = slotOf(request->ctrlId);
    if (ctrl == nullptr || slot < 0) return QX_ERR_INVALID_CTRL;
    qxcore::DriverResult result = qxcore::SendMgmtMpi(
        ctrl->mgmtIocNumber, request,
        [&](uint8_t* record) { return itPlatform()->mgmtInvoke(mgmtHandle[slot], kReqMpi, record); }, QXMsSleep);
    if (result.outcome == qxcore::kDriverRefused)
        QXLOG(kLogError, "Vmware Native Driver IOCTL Failed, rval = 0x%x, errno = 0x%x",
              static_cast<unsigned>(result.rc), static_cast<unsigned>(result.error));
    return transportStatus(result);
}

// Sends any other driver request over the active road. No sleep function is passed, unlike for the
// MPI requests, and a failure leaves its error for LastDriverError.
uint32_t DriverPassThru(uint32_t ctrlId, uint32_t request, void* buffer, uint32_t length, uint32_t* out) {
    if (out != nullptr) *out = 0;
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    int slot = slotOf(ctrlId);
    if (ctrl == nullptr || slot < 0) return QX_ERR_INVALID_CTRL;
    // An adapter query for type 0 needs the control device, so it is turned down before a call on
    // a closed descriptor.
    if (request == kReqAdapterInfo && ctrl->adapterType == 0 && VMWARE_NATIVE_DRV_SUPPORT == 0 && ghVastaDev < 0) {
        QXLOG(kLogError, "Invalid device handle for Gen2 controller scan.");
        return QX_ERR_INVALID_CTRL;
    }
    qxcore::DriverCall call = qxcore::ControlCall(ctrl->m_handle, buffer, length, [&](uint8_t* record) {
        if (VMWARE_NATIVE_DRV_SUPPORT == 0) return itPlatform()->ioctlDevice(ghVastaDev, request, record);
        QXLog(kLogInfo, "%s: native driver support driver call vmk_mgmtusercallbackinvoke", "DriverPassThru");
        return itPlatform()->mgmtInvoke(mgmtHandle[slot], request, record);
    });
    // Tested before the return code, which means something only if the driver was called.
    if (!call.sent) {
        QXLOG(kLogError, "[thisBuf] Memory Alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (call.rc != 0) {
        QXLOG(kLogError, "IOCTL Failed, rval = 0x%x, errno = 0x%x", static_cast<unsigned>(call.rc),
              static_cast<unsigned>(call.error));
        lastDriverError = call.error;
        return QX_ERR_IOCTL_FAILED;
    }
    QXHexDump(kLogData, "EventData", buffer, length);
    QXLOG(kLogInfo, "rval of vmwareDriverPassthru = 0x%x", static_cast<unsigned>(call.rc));
    return QX_SUCCESS;
}

int LastDriverError() { return lastDriverError; }

uint32_t ResetControllerFunc(uint32_t ctrlId) {
    QXLOG(kLogTrace, "Entry");
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    int slot = slotOf(ctrlId);
    if (ctrl == nullptr || slot < 0) return QX_ERR_INVALID_CTRL;
    // The reset changes the adapter: never after a request the driver stayed busy for.
    if (!qxcore::ChangeMayGo()) return QX_ERR_DRIVER_BUSY;
    // On the management road the handle already names the controller and the record stays zero; on
    // the ioctl road m_handle goes into its first word.
    uint8_t record[12];
    std::memset(record, 0, sizeof(record));
    int rc;
    if (VMWARE_NATIVE_DRV_SUPPORT != 0) {
        rc = itPlatform()->mgmtInvoke(mgmtHandle[slot], kReqHardReset, record);
        if (rc != 0)
            QXLOG(kLogInfo, "Vmware Native Driver ioctl for RVX3HARDRESET failed. retVal = 0x%x",
                  static_cast<unsigned>(rc));
    } else {
        wr32(record, 0, ctrl->m_handle);
        rc = itPlatform()->ioctlDevice(ghVastaDev, kIoctlHardReset, record);
        if (rc != 0) QXLOG(kLogInfo, "ioctl for RVX3HARDRESET failed. Return value = 0x%x", static_cast<unsigned>(rc));
    }
    QXLOG(kLogTrace, "Exit. retVal=0x%x", static_cast<unsigned>(rc));
    // Noted only when the driver accepted the reset.
    if (rc == 0) qxcore::NoteChangeSent();
    // This is the driver's own return code and not a QX status: -1 comes back as 0xFFFFFFFF.
    return static_cast<uint32_t>(rc);
}

// Returns the number of slots looked at, not of handles destroyed: three controllers with one
// empty slot still give 3.
uint16_t DestroyMgmtHandles() {
    uint32_t count = GetCtrlCount() < 64 ? GetCtrlCount() : 64;
    for (uint32_t i = 0; i < count; ++i) {
        if (mgmtHandle[i] == 0) continue;
        int rc = itPlatform()->mgmtDestroy(mgmtHandle[i]);
        if (rc == 0)
            QXLOG(kLogInfo, "vmk_MgmtUserDestroy is successful for mgmtHandle[0x%x] and rval = 0x%x", i, 0u);
        else
            QXLOG(kLogInfo, "vmk_MgmtUserDestroy failed for mgmtHandle[0x%x] and rval = 0x%x", i,
                  static_cast<unsigned>(rc));
        // Cleared even when destroying failed, so a second call skips the slot.
        mgmtHandle[i] = 0;
    }
    return static_cast<uint16_t>(count);
}

// Frees the five buffers but not the request itself. They must come from malloc or be null, and no
// two may be the same block. Clearing the pointers makes a second call harmless.
void FreeMpiIoctlBuffers(QX_MPI_IOCTL_S* r) {
    std::free(r->pDataRead);
    std::free(r->pDataWrite);
    std::free(r->pMessageFrame);
    std::free(r->pReplyFrame);
    std::free(r->pSenseData);
    r->pDataRead = r->pDataWrite = r->pMessageFrame = r->pReplyFrame = r->pSenseData = nullptr;
}

}  // namespace qxit

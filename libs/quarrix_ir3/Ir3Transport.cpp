// Driver transport: the 56-byte command header of both roads, the 12-byte control header, the
// busy retry, the control device and the hard reset.
#include "libs/quarrix_ir3/Ir3Transport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

uint32_t VMWARE_NATIVE_DRV_SUPPORT = 0;
int ghVastaDev = -1;
uint32_t mgmtHandle[kMgmtHandles];

namespace {

uint32_t handleOf(uint32_t ctrlId) {
    int slot = SlotOf(ctrlId);
    return slot >= 0 && static_cast<uint32_t>(slot) < kMgmtHandles ? mgmtHandle[slot] : 0;
}

}  // namespace

void QXMsSleep(uint32_t ms) { itPlatform()->sleepMs(ms); }

uint32_t SendMpiIoctl(QX_MPI_IOCTL_S* request) {
    if (request == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    if (VMWARE_NATIVE_DRV_SUPPORT != 0) return SendKelmsgIoctl(request);
    QX_CTRL_S* ctrl = GetCtrl(request->ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    if (request->messageFrameSize > kMaxFrameSize || request->pMessageFrame == nullptr) return QX_ERR_INVALID_PARAMETER;
    qxcore::DriverResult result = qxcore::SendControlMpi(
        ctrl->iocNumber, request,
        [](uint8_t* record) { return itPlatform()->ioctlDevice(ghVastaDev, kIoctlMpi, record); }, QXMsSleep);
    switch (result.outcome) {
        case qxcore::kDriverDone:
            return QX_SUCCESS;
        case qxcore::kDriverNotSent:
            QXDebugLog("SendMpiIoctl: Memory Alloc failed\n");
            return QX_ERR_MEMORY_ALLOC_FAILED;
        case qxcore::kDriverRefused:
            QXDebugLog("SendMpiIoctl: Linux IOCTL Failed, rval = %d, errno = %d\n", result.rc, result.error);
            return QX_ERR_IOCTL_FAILED;
        default:
            return QX_ERR_DRIVER_BUSY;
    }
}

uint32_t SendKelmsgIoctl(QX_MPI_IOCTL_S* request) {
    QXDebugLog("SendKelmsgIoctl Entry\n");
    QX_CTRL_S* ctrl = GetCtrl(request->ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    uint32_t handle = handleOf(request->ctrlId);
    qxcore::DriverResult result = qxcore::SendMgmtMpi(
        ctrl->driverIocNumber, request,
        [&](uint8_t* record) { return itPlatform()->mgmtInvoke(handle, kCbMpi, record); }, QXMsSleep);
    if (result.outcome == qxcore::kDriverDone) return QX_SUCCESS;
    if (result.outcome == qxcore::kDriverBusy) return QX_ERR_DRIVER_BUSY;
    QXDebugLog("SendMpiIoctl: Vmware Native Driver IOCTL Failed, rval = %d, errno = %d\n", result.rc, result.error);
    return QX_ERR_IOCTL_FAILED;
}

uint32_t IocInfoCall() {
    return VMWARE_NATIVE_DRV_SUPPORT != 0 ? static_cast<uint32_t>(kCbIocInfo) : static_cast<uint32_t>(kIoctlIocInfo);
}
uint32_t PciConfigCall() {
    return VMWARE_NATIVE_DRV_SUPPORT != 0 ? static_cast<uint32_t>(kCbPciConfig)
                                          : static_cast<uint32_t>(kIoctlPciConfig);
}

namespace {
int lastDriverError = 0;
}  // namespace

int LastDriverError() { return lastDriverError; }

uint32_t DriverPassThru(uint32_t ctrlId, uint32_t call, void* payload, uint32_t size, uint32_t* out) {
    if (out != nullptr) *out = 0;
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    if (ctrl->adapterType == 0 && call == IocInfoCall() && VMWARE_NATIVE_DRV_SUPPORT == 0 && ghVastaDev < 0) {
        QXDebugLog("DriverPassThru: Invalid device handle for Gen2 controller scan.\n");
        return QX_ERR_INVALID_CTRL;
    }
    qxcore::DriverCall result = qxcore::ControlCall(ctrl->iocNumber, payload, size, [&](uint8_t* record) {
        return VMWARE_NATIVE_DRV_SUPPORT != 0 ? itPlatform()->mgmtInvoke(handleOf(ctrlId), call, record)
                                              : itPlatform()->ioctlDevice(ghVastaDev, call, record);
    });
    if (!result.sent) {
        QXDebugLog("vmwareDriverPassThru: Memory Alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (result.rc != 0) {
        QXDebugLog("vmwareDriverPassThru: IOCTL Failed, rval = %d, errno = %d\n", result.rc, result.error);
        lastDriverError = result.error;
        return QX_ERR_IOCTL_FAILED;
    }
    return QX_SUCCESS;
}

uint32_t GetIocInfo(uint32_t ctrlId, uint8_t* payload80) {
    std::memset(payload80, 0, 80);
    return DriverPassThru(ctrlId, IocInfoCall(), payload80, 80, nullptr);
}

uint32_t ResetControllerFunc(uint32_t ctrlId) {
    QXDebugLog("ResetControllerFunc Entry\n");
    // The reset changes the adapter: never after a request the driver stayed busy for.
    if (!qxcore::ChangeMayGo()) return QX_ERR_DRIVER_BUSY;
    uint8_t block[12];
    std::memset(block, 0, sizeof(block));
    int rc;
    if (VMWARE_NATIVE_DRV_SUPPORT != 0) {
        rc = itPlatform()->mgmtInvoke(handleOf(ctrlId), kCbHardReset, block);
        if (rc != 0)
            QXDebugLog("ResetControllerFunc: Vmware Native Driver ioctl for RVX3HARDRESET failed. Return value = 0x%x",
                       static_cast<unsigned>(rc));
    } else {
        QX_CTRL_S* ctrl = GetCtrl(ctrlId);
        wr32(block, 0, ctrl != nullptr ? ctrl->iocNumber : 0);
        rc = itPlatform()->ioctlDevice(ghVastaDev, kIoctlHardReset, block);
        if (rc != 0)
            QXDebugLog("ResetControllerFunc: ioctl for RVX3HARDRESET failed. Return value = 0x%x",
                       static_cast<unsigned>(rc));
    }
    QXDebugLog("ResetControllerFunc Exit\n");
    if (rc == 0) qxcore::NoteChangeSent();
    return static_cast<uint32_t>(rc);
}

uint32_t OsSpecificInit() {
    gQXSystemIR.osFlags &= ~1u;
    QXDebugLog("OsSpecificInit: qx_check_kernel_version returned %d\n", 0);
    QXDebugLog("OsSpecificInit: sysfs is not present\n");
    QXDebugLog("init_ioctl_handler: in vmware\n");
    uint32_t rval = QX_SUCCESS;
    if (!itPlatform()->deviceExists(itpaths::kControlDevice)) {
        QXDebugLog("init_ioctl_handler: stat failed, %s does not exist, creating it now. errno: %d\n",
                   itpaths::kControlDevice, ENOENT);
    } else {
        ghVastaDev = itPlatform()->openDevice(itpaths::kControlDevice);
        if (ghVastaDev < 0) {
            QXDebugLog("init_ioctl_handler: Couldn't open or create /dev/rvxctl! errno: %d\n", errno);
            rval = QX_ERR_DEVICE_OPEN_FAILED;
        }
    }
    QXDebugLog("OsSpecificInit: init_ioctl_handler returned %d\n", rval);
    return rval;
}

void DestroyMgmtHandles() {
    uint32_t count = GetCtrlCount();
    for (uint32_t i = 0; i < count && i < kMgmtHandles; ++i) {
        if (mgmtHandle[i] == 0) continue;
        int rc = itPlatform()->mgmtDestroy(mgmtHandle[i]);
        if (rc != 0)
            QXDebugLog("DestroyMgmtHandles: vmk_MgmtUserDestroy failed for the mgmtHandle[%u] and rval = %d\n", i, rc);
        else
            QXDebugLog("DestroyMgmtHandles: vmk_MgmtUserDestroy is successful for the mgmtHandle[%u] and rval = %d\n",
                       i, rc);
    }
}

}  // namespace qxir3

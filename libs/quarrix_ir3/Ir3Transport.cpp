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

// Bytes 4 to 51 of the command header, the same on both roads.
void fillHeader(uint8_t* header, const QX_MPI_IOCTL_S* r) {
    wr32(header, 4, 0);
    wr32(header, 8, 0);
    wr32(header, 12, r->timeout < kMinTimeout ? kMinTimeout : r->timeout);
    wr32(header, 16, addressOf(r->pReplyFrame));
    wr32(header, 20, addressOf(r->pDataRead));
    wr32(header, 24, addressOf(r->pDataWrite));
    wr32(header, 28, addressOf(r->pSenseData));
    wr32(header, 32, r->replyFrameSize);
    wr32(header, 36, r->dataReadSize);
    wr32(header, 40, r->dataWriteSize);
    wr32(header, 44, r->senseDataSize);
    wr32(header, 48, r->messageFrameSize / 4);
}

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
    for (uint32_t counter = 0;; counter += 2) {
        std::unique_ptr<uint8_t, void (*)(void*)> header(
            static_cast<uint8_t*>(std::calloc(1, request->messageFrameSize + 55)), std::free);
        if (!header) {
            QXDebugLog("SendMpiIoctl: Memory Alloc failed\n");
            return QX_ERR_MEMORY_ALLOC_FAILED;
        }
        wr32(header.get(), 0, ctrl->iocNumber);
        fillHeader(header.get(), request);
        std::memcpy(header.get() + 52, request->pMessageFrame, request->messageFrameSize);
        int rc = itPlatform()->ioctlDevice(ghVastaDev, kIoctlMpi, header.get());
        int err = errno;
        if (rc == 0) return QX_SUCCESS;
        if (err != EAGAIN) {
            QXDebugLog("SendMpiIoctl: Linux IOCTL Failed, rval = %d, errno = %d\n", rc, err);
            return QX_ERR_IOCTL_FAILED;
        }
        if (counter + 2 > kBusyCounterLimit) return static_cast<uint32_t>(rc);
        QXMsSleep(kBusyRetryMs);
    }
}

uint32_t SendKelmsgIoctl(QX_MPI_IOCTL_S* request) {
    QXDebugLog("SendKelmsgIoctl Entry\n");
    QX_CTRL_S* ctrl = GetCtrl(request->ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    uint8_t header[kMpiHeaderSize];
    std::memset(header, 0, sizeof(header));
    wr32(header, 0, ctrl->driverIocNumber);
    fillHeader(header, request);
    wr32(header, 52, addressOf(request->pMessageFrame));
    uint32_t handle = handleOf(request->ctrlId);
    for (uint32_t counter = 0;; counter += 2) {
        int rc = itPlatform()->mgmtInvoke(handle, kCbMpi, header);
        int err = errno;
        if (rc == 0) return QX_SUCCESS;
        if (err != EAGAIN) {
            QXDebugLog("SendMpiIoctl: Vmware Native Driver IOCTL Failed, rval = %d, errno = %d\n", rc, err);
            return QX_ERR_IOCTL_FAILED;
        }
        if (counter + 2 > kBusyCounterLimit) return static_cast<uint32_t>(rc);
        QXMsSleep(kBusyRetryMs);
    }
}

uint32_t IocInfoCall() {
    return VMWARE_NATIVE_DRV_SUPPORT != 0 ? static_cast<uint32_t>(kCbIocInfo) : static_cast<uint32_t>(kIoctlIocInfo);
}
uint32_t PciConfigCall() {
    return VMWARE_NATIVE_DRV_SUPPORT != 0 ? static_cast<uint32_t>(kCbPciConfig)
                                          : static_cast<uint32_t>(kIoctlPciConfig);
}

uint32_t DriverPassThru(uint32_t ctrlId, uint32_t call, void* payload, uint32_t size, uint32_t* out) {
    if (out != nullptr) *out = 0;
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    if (ctrl->adapterType == 0 && call == IocInfoCall() && VMWARE_NATIVE_DRV_SUPPORT == 0 && ghVastaDev < 0) {
        QXDebugLog("DriverPassThru: Invalid device handle for Gen2 controller scan.\n");
        return QX_ERR_INVALID_CTRL;
    }
    std::unique_ptr<uint8_t, void (*)(void*)> record(static_cast<uint8_t*>(std::calloc(1, size + kControlHeader)),
                                                     std::free);
    if (!record) {
        QXDebugLog("vmwareDriverPassThru: Memory Alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    wr32(record.get(), 0, ctrl->iocNumber);
    wr32(record.get(), 4, 0);
    wr32(record.get(), 8, size + kControlHeader);
    std::memcpy(record.get() + kControlHeader, payload, size);
    int rc = VMWARE_NATIVE_DRV_SUPPORT != 0 ? itPlatform()->mgmtInvoke(handleOf(ctrlId), call, record.get())
                                            : itPlatform()->ioctlDevice(ghVastaDev, call, record.get());
    if (rc != 0) {
        QXDebugLog("vmwareDriverPassThru: IOCTL Failed, rval = %d, errno = %d\n", rc, errno);
        return QX_ERR_IOCTL_FAILED;
    }
    std::memcpy(payload, record.get() + kControlHeader, size);
    return QX_SUCCESS;
}

uint32_t GetIocInfo(uint32_t ctrlId, uint8_t* payload80) {
    std::memset(payload80, 0, 80);
    return DriverPassThru(ctrlId, IocInfoCall(), payload80, 80, nullptr);
}

uint32_t ResetControllerFunc(uint32_t ctrlId) {
    QXDebugLog("ResetControllerFunc Entry\n");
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

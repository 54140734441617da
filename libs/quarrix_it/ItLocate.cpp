// Locate: read the slot status of the drive's enclosure slot, set or clear the identify bit and
// write it back; a slot status that cannot be read is not written.
#include "libs/quarrix_it/ItLocate.h"

#include <cstring>

#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "qxcore/QxPages.h"

namespace qxit {

namespace {

const uint8_t kFunctionSep = 0x18;
const uint8_t kSepWriteStatus = 0;
const uint8_t kSepReadStatus = 1;
const uint8_t kSepAddressBySlot = 1;

uint16_t packetDeviceId(const QxLibCmdParam* packet) { return rd16(packet->cmdParam_1b, 0); }

}  // namespace

uint32_t FireSEPRequest(uint32_t ctrlId, uint8_t* request32) {
    uint8_t reply[32];
    uint8_t sense[256];
    std::memset(reply, 0, sizeof(reply));
    std::memset(sense, 0, sizeof(sense));
    QX_MPI_IOCTL_S r = MpiExchange(ctrlId, request32, 32, reply, sizeof(reply));
    r.timeout = kMinTimeout;
    r.pSenseData = sense;
    r.senseDataSize = sizeof(sense);
    uint32_t rval = SendMpiIoctl(&r);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogInfo, " SendMpiIoctl returned rval = 0x%x", rval);
        return rval;
    }
    uint16_t ioc = rd16(reply, 14) & 0x7FFF;
    if (ioc != 0) {
        QXLOG(kLogError, " SendMpiIoctl returned maskedIOCStatus = 0x%x", ioc);
        return QX_IOC_STATUS_BASE + ioc;
    }
    wr32(request32, 12, rd32(reply, 20));
    return QX_SUCCESS;
}

uint32_t LocatePD(uint32_t ctrlId, uint16_t deviceId, uint8_t stopLocate) {
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) return QX_ERR_INVALID_CTRL;
    QX_IT_PD_INFO_S* e = FindPdById(slot, deviceId);
    if (e == nullptr) return kErrDeviceNotFound;
    if (e->enclDeviceId == 0xFFFF && e->enclMgmtKind != 2) {
        QXLOG(kLogError, "Device Not Within Enclosure");
        return kErrNotInEnclosure;
    }
    if (e->enclDeviceId != 0xFFFF && e->enclMgmtKind == 0) {
        QXLOG(kLogError, "Device within Enclosure, but Enclosure management type is UNKNOWN, can not locate");
        return kErrNotInEnclosure;
    }
    uint8_t req[32];
    std::memset(req, 0, sizeof(req));
    req[3] = kFunctionSep;
    req[4] = kSepReadStatus;
    req[5] = kSepAddressBySlot;
    wr16(req, 28, e->slotNumber);
    uint16_t handle =
        e->enclMgmtKind == 2 ? e->sgpioEnclHandle : (e->enclDeviceId == e->deviceId ? e->enclIndex : e->zonedEnclIndex);
    wr16(req, 30, handle);
    // The read is asked once more when it fails; failing again, the locate fails with its status
    // and writes nothing: a status it did not read would overwrite the slot's other bits.
    uint32_t rval = qxcore::AskOnceMore([&] { return FireSEPRequest(ctrlId, req); }, qxcore::RequestAskedAgain, [] {});
    if (rval != QX_SUCCESS) {
        QXLOG(kLogInfo, "Read FireSEPRequest Failed rval = 0x%x", rval);
        return rval;
    }
    QXLOG(kLogInfo, "Read FireSEPRequest Success slotStatus = 0x%x", rd32(req, 12));
    uint32_t status = rd32(req, 12);
    status = stopLocate ? (status & ~kSlotIdentify) : (status | kSlotIdentify);
    wr32(req, 12, status);
    QXLOG(kLogInfo, " stopLocate = 0x%x, sepReq.SlotStatus = 0x%x", stopLocate, status);
    req[4] = kSepWriteStatus;
    rval = FireSEPRequest(ctrlId, req);
    if (rval == QX_SUCCESS)
        QXLOG(kLogInfo, " FireSEPRequest Success");
    else
        QXLOG(kLogError, " FireSEPRequest Failed rval = 0x%x", rval);
    return rval;
}

uint32_t StartLocatePD(QxLibCmdParam* packet) { return LocatePD(packet->ctrlId, packetDeviceId(packet), 0); }

uint32_t StopLocatePD(QxLibCmdParam* packet) { return LocatePD(packet->ctrlId, packetDeviceId(packet), 1); }

}  // namespace qxit

// Detector of the RAID-family library.
#include "access/QxCddp.h"

#include <cstring>
#include <memory>

#include "access/CddpData.h"
#include "access/QuarrixMfiDp.h"
#include "access/QxCtrlId.h"
#include "firmware/CtrlInfo.h"
#include "log/DebugLog.h"

namespace {
int32_t sendToController(QuarrixMfiDp* provider, uint8_t cmd, ControllerId* id, void* buffer, uint32_t size) {
    QxCtrlId* raidId = dynamic_cast<QxCtrlId*>(id);
    if (raidId == nullptr) return QX_STATUS_INVALID_CONTROLLER;  // not a controller of this library
    return provider->sendLibCommand(QX_CMDTYPE_CONTROLLER, cmd, raidId->getLibCtrlId(), buffer, size);
}
}  // namespace

QxCddp* QxCddp::getInstance() {
    static QxCddp instance;
    return &instance;
}

QxCddp::~QxCddp() {}

CddpData* QxCddp::getDetectData(ControllerId* id) {
    int32_t status = 0;
    return getDetectData(id, &status);
}

CddpData* QxCddp::getDetectData(ControllerId* id, int32_t* statusOut) {
    *statusOut = 0;
    if (id == nullptr) return nullptr;
    QuarrixMfiDp* provider = QuarrixMfiDp::getInstance();
    if (provider == nullptr) return nullptr;
    std::unique_ptr<VX_CTRL_INFO> info(new VX_CTRL_INFO());
    int32_t status = sendToController(provider, QX_GET_CTRL_INFO, id, info.get(), sizeof(*info));
    *statusOut = status;
    CddpData* data = nullptr;
    if (status == static_cast<int32_t>(QX_STATUS_INVALID_CONTROLLER)) {
        debugLog(1, "Invalid controller\n");
    } else if (status != 0) {
        debugLog(1, "GetCtrlInfo : ProcessLibCommand failed; retCode = 0x%X\n", static_cast<unsigned>(status));
    } else {
        data = new CddpData(info->pciDeviceId, info->pciSubDeviceId, info->pciVendorId, info->pciSubVendorId);
        id->keepDetectedInfo(reinterpret_cast<const uint8_t*>(info.get()), sizeof(*info));
    }
    return data;
}

int32_t QxCddp::getPciInfo(ControllerId* id, uint8_t* record) {
    if (id == nullptr) return 0;
    QuarrixMfiDp* provider = QuarrixMfiDp::getInstance();
    if (provider == nullptr) return 0;
    QxPciInfo reply;
    std::memset(&reply, 0, sizeof(reply));
    int32_t status = sendToController(provider, QX_GET_PCI_INFO, id, &reply, sizeof(reply));
    if (status != 0) {
        if (status == static_cast<int32_t>(QX_STATUS_INVALID_CONTROLLER)) debugLog(1, "Invalid controller\n");
        return status;
    }
    QxPciInfo* out = reinterpret_cast<QxPciInfo*>(record);
    std::memcpy(&out->bus, &reply.bus, sizeof(reply.bus));
    out->device = reply.device;
    out->function = reply.function;
    std::memcpy(&out->domain, &reply.domain, sizeof(reply.domain));
    // The link status too: the bus report shows the negotiated width from it.
    std::memcpy(&out->pcieLinkStatus, &reply.pcieLinkStatus, sizeof(reply.pcieLinkStatus));
    return 0;
}

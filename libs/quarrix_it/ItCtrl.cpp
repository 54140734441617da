// Controller commands: the identity part of the information record, PCI information, driver
// version, the drive map and the hard reset.
#include "libs/quarrix_it/ItCtrl.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItInit.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "qxcore/QxDriveMap.h"

namespace qxit {

namespace {
const uint8_t kPciExpressCapability = 0x10;

// At most max characters of text into a cleared field (which keeps its terminating zero).
void copyText(uint8_t* field, const char* text, size_t max) { std::memcpy(field, text, strnlen(text, max)); }
}  // namespace

uint32_t GetCtrlInfo(QxLibCmdParam* packet) {
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    std::memset(out, 0, packet->dataSize);
    std::unique_ptr<uint8_t[]> record(new uint8_t[kCtrlInfoSize]());
    uint32_t rval = GetCtrlInfoFunc(packet->ctrlId, record.get());
    std::memcpy(out, record.get(), packet->dataSize < kCtrlInfoSize ? packet->dataSize : kCtrlInfoSize);
    return rval;
}

uint32_t GetPCIInfo(QxLibCmdParam* packet) {
    if (packet->dataSize < kPciInfoSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    QX_IT_CTRL_S* ctrl = GetCtrl(packet->ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    uint8_t space[256];
    std::memset(space, 0, sizeof(space));
    uint32_t rval = GetPCIInfoFunc(packet->ctrlId, space, sizeof(space));
    if (rval != QX_SUCCESS) return rval;
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    std::memset(out, 0, kPciInfoSize);
    std::memcpy(out + 8, space, 64);
    // The capability list from the pointer at 0x34; at most one pass over the 256 bytes.
    uint8_t at = space[0x34];
    for (int hops = 0; at >= 0x40 && at <= 256 - 20 && hops < 48; ++hops) {
        if (space[at] == kPciExpressCapability) {
            wr32(out, 72, rd32(space, at + 12u));
            wr32(out, 76, rd32(space, at + 18u));
            break;
        }
        at = space[at + 1];
    }
    wr32(out, 80, rd32(space, 72));
    wr32(out, 0, ctrl->pciBus);
    out[4] = ctrl->pciDevice;
    out[5] = ctrl->pciFunction;
    out[6] = space[0x3C];
    return QX_SUCCESS;
}

uint32_t GetDriveMapInfo(QxLibCmdParam* packet) {
    if (packet->dataSize < qxcore::kDriveMapSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    // The map holds what could be matched; a failed platform query is not the command's failure.
    uint32_t rval = GetDriveMapInfoFunc(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)));
    if (rval != QX_SUCCESS) QXLOG(kLogError, "GetDriveMapInfoFunc failed rval 0x%x", rval);
    return QX_SUCCESS;
}

uint32_t GetDriverVersionFunc(uint32_t ctrlId, uint8_t* record) {
    std::memset(record, 0, kDriverVersionSize);
    uint8_t info[80];
    uint32_t rval = GetAdapterInfo(ctrlId, info);
    if (rval == QX_SUCCESS) {
        char text[37];
        std::memcpy(text, info + 36, 36);
        text[36] = '\0';
        char* dash = std::strchr(text, '-');
        if (dash != nullptr) *dash = '\0';
        copyText(record + 40, text, 19);
        if (dash != nullptr) copyText(record + 60, dash + 1, 51);
    }
    GetOSVersion(record);
    return rval;
}

uint32_t ResetPhyLink(QxLibCmdParam* packet) {
    const uint8_t operation = packet->cmdParam_1b[0];
    const uint8_t phy = packet->cmdParam_1b[1];
    QXLOG(kLogTrace, "Entry operation 0x%x, PhyNum 0x%x", operation, phy);
    // Operation 1 is a link reset, 2 a hard reset; nothing else is sent.
    if (operation != 1 && operation != 2) return QX_ERR_INVALID_PARAMETER;
    uint8_t reply[20] = {0};
    uint32_t rval = DoIoUnitControlRequestResponse(phy, packet->ctrlId, operation == 1 ? 0x06 : 0x07, reply);
    if (rval != QX_SUCCESS) QXLOG(kLogError, "DoIoUnitControlRequestResponse failed, retVal 0x%x", rval);
    QXLOG(kLogTrace, "Exit retVal 0x%x", rval);
    return rval;
}

uint32_t ResetController(QxLibCmdParam* packet) {
    QXLOG(kLogTrace, "Entry");
    uint32_t rval = ResetControllerFunc(packet->ctrlId);
    if (rval != 0) QXLOG(kLogError, "retVal = 0x%x ", rval);
    return rval;
}

}  // namespace qxit

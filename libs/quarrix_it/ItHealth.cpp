// Health of the controllers, the parameter record and the library's version.
#include "libs/quarrix_it/ItHealth.h"

#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItCtrl.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItState.h"

namespace qxit {

namespace {
const char kVersionCells[7][4] = {{'0', '7', '.', 0}, {'1', '7', 0, 0}, {'0', '3', '.', 0}, {'0', '2', 0, 0},
                                  {'0', '0', '.', 0}, {'0', '0', 0, 0}, {'0', '0', 0, 0}};
}  // namespace

uint32_t GetLibVersion(QxLibCmdParam* packet) {
    if (packet->dataSize < kLibVersionSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    std::memset(out, 0, kLibVersionSize);
    std::memcpy(out, "03-", 3);
    std::memcpy(out + 7, "07", 2);
    return QX_SUCCESS;
}

uint32_t GetLibVersionEx(QxLibCmdParam* packet) {
    if (packet->dataSize < kLibVersionExSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    std::memcpy(packetData(packet), kVersionCells, kLibVersionExSize);
    return QX_SUCCESS;
}

uint32_t GetLibParams(QxLibCmdParam* packet) {
    if (packet->dataSize < kLibParamsSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    std::memcpy(packetData(packet), gQXSystemIT.params, kLibParamsSize);
    return QX_SUCCESS;
}

uint32_t SetLibParams(QxLibCmdParam* packet) {
    if (packet->dataSize < kLibParamsSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    const uint8_t* in = static_cast<const uint8_t*>(packetData(packet));
    uint8_t level = gQXDebugIT.level, append = gQXDebugIT.append;
    if (SetDebugLevel(in[0]) != QX_SUCCESS) return QX_ERR_INVALID_PARAMETER;
    SetOverwrite(in[1] & 1);
    char dir[2048];
    std::memcpy(dir, in + kParamDebugDir, sizeof(dir));
    dir[sizeof(dir) - 1] = '\0';
    if (SetDebugDir(dir) != QX_SUCCESS) {
        gQXDebugIT.level = level;
        gQXDebugIT.append = append;
        return QX_ERR_INVALID_PARAMETER;
    }
    SetDisableLog(in[kParamDisableLog]);
    StoreLibParams(in);
    return QX_SUCCESS;
}

uint32_t GetCtrlHealthwithId(uint32_t ctrlId, uint8_t* record) {
    if (record == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    std::memset(record, 0, kCtrlHealthSize);
    if (GetCtrl(ctrlId) == nullptr) {
        QXLOG(kLogError, "ERROR: Invalid ctrlId 0x%x", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoSize]());
    uint32_t rval = GetCtrlInfoFunc(ctrlId, info.get());
    if (rval != QX_SUCCESS) QXLOG(kLogError, "ERROR: GetCtrlInfoFunc failed, rval 0x%x", rval);
    // Logical-drive, disk and enclosure counts come from records this build leaves zero.
    return QX_SUCCESS;
}

uint32_t GetCtrlHealth(QxLibCmdParam* packet) {
    if (packet->dataSize < kCtrlHealthSize) {
        QXLog(kLogError, "%s: Error: dataSize (0x%x) < QX_CTRL_HEALTH_S (0x%x)", "GetCtrlHealth", packet->dataSize,
              kCtrlHealthSize);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (packet->pData == 0) {
        QXLOG(kLogError, "Error: [plcp->pData] is NULL ");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    return GetCtrlHealthwithId(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)));
}

uint32_t GetSystemHealth(QxLibCmdParam* packet) {
    if (packet->dataSize < kSystemHealthSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    std::memset(out, 0, kSystemHealthSize);
    uint32_t rval = QX_SUCCESS;
    uint16_t count = 0;
    for (uint32_t i = 0; i < kMaxControllers && count < GetCtrlCount(); ++i) {
        QX_IT_CTRL_S* ctrl = GetCtrlByIndex(static_cast<uint8_t>(i));
        rval = ctrl != nullptr ? GetCtrlHealthwithId(ctrl->ctrlId, out + 4 + kCtrlHealthSize * i) : QX_ERR_INVALID_CTRL;
        if (rval != QX_SUCCESS) QXLOG(kLogError, "GetCtrlHealthwithId failed rval 0x%x", rval);
        wr16(out, 0, ++count);
    }
    return rval;
}

void PrintVersions() {
    QXLOG(kLogInfo, "Library version :%.2s.%.2s%.2s.%.2s%.2s.%.2s%.2s", kVersionCells[0], kVersionCells[1],
          kVersionCells[2], kVersionCells[3], kVersionCells[4], kVersionCells[5], kVersionCells[6]);
    uint8_t driver[kDriverVersionSize];
    QX_IT_CTRL_S* first = GetCtrlByIndex(0);
    GetDriverVersionFunc(first != nullptr ? first->ctrlId : 0, driver);
    QXLOG(kLogInfo, "ctrlCount = 0x%x", GetCtrlCount());
    QXLOG(kLogInfo, "OS Name : %.16s   OS Version : %.12s", reinterpret_cast<char*>(driver + 12),
          reinterpret_cast<char*>(driver + 28));
    QXLOG(kLogInfo, "Driver Name : %.20s   Driver Version : %.52s", reinterpret_cast<char*>(driver + 40),
          reinterpret_cast<char*>(driver + 60));
    std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoSize]());
    for (uint32_t i = 0; i < GetCtrlCount() && i < kMaxControllers; ++i) {
        QX_IT_CTRL_S* ctrl = GetCtrlByIndex(static_cast<uint8_t>(i));
        if (ctrl == nullptr) {
            QXLOG(kLogInfo, "pCtrl is NULL for ctrlIndex = 0x%x", i);
            continue;
        }
        QXLOG(kLogInfo, "ctrlId = 0x%x", ctrl->ctrlId);
        if (GetCtrlInfoFunc(ctrl->ctrlId, info.get()) != QX_SUCCESS) continue;
        const size_t order[4] = {2, 0, 6, 4};  // device, vendor, subsystem device, subsystem vendor
        for (int k = 0; k < 4; ++k) ctrl->pciIds[k] = rd16(info.get(), order[k]);
        QXLOG(kLogInfo, "Controller 0x%x", ctrl->ctrlId);
    }
}

}  // namespace qxit

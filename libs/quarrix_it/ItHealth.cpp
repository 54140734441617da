// Health of the controllers, the parameter record and the library's version.
#include "libs/quarrix_it/ItHealth.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "libs/quarrix_it/ItCtrl.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItEnclList.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItSes.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxSes.h"

namespace qxit {

namespace {
const uint32_t kHealthEnclStatusSize = qxcore::kSesHealthRecordLimit;
const uint32_t kHealthEnclBlocks = 16;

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
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXLOG(kLogError, "ERROR: Invalid ctrlId 0x%x", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    std::unique_ptr<uint8_t[]> info(new (std::nothrow) uint8_t[kCtrlInfoSize]());
    std::unique_ptr<uint8_t[]> list(new (std::nothrow) uint8_t[kEnclListSize]());
    std::unique_ptr<uint8_t[]> status(new (std::nothrow) uint8_t[kHealthEnclStatusSize]());
    if (!info || !list || !status) {
        QXLOG(kLogError, "[pEnclStatus] Memory alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = GetCtrlInfoFunc(ctrlId, info.get());
    if (rval == QX_SUCCESS) {
        const uint16_t present = rd16(info.get(), 1472), degraded = rd16(info.get(), 1474);
        const uint16_t offline = rd16(info.get(), 1476);
        wr16(record, 0, static_cast<uint16_t>(present - degraded - offline));
        wr16(record, 2, degraded);
        wr16(record, 4, offline);
        wr16(record, 10, rd16(info.get(), 1482));
        wr16(record, 12, rd16(info.get(), 1484));
        wr16(record, 2068, rd16(info.get(), 1494));
    } else {
        QXLOG(kLogError, "ERROR: GetCtrlInfoFunc failed, rval 0x%x", rval);
    }
    wr16(record, 8, static_cast<uint16_t>(CountPds(ctrl).unmanagedDisks));
    rval = GetEnclListFunc(ctrlId, list.get());
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetEnclListFunc failed, rval 0x%x", rval);
        return QX_SUCCESS;
    }
    uint32_t enclosures = rd32(list.get(), 0);
    if (enclosures > kMaxEnclosures) enclosures = kMaxEnclosures;
    for (uint32_t k = 0; k < enclosures; ++k) {
        const uint8_t* entry = list.get() + kEnclListHeader + kEnclInfoSize * k;
        uint8_t* block = record + kHealthEnclBlocks + qxcore::kSesHealthBlock * k;
        std::memset(status.get(), 0, kHealthEnclStatusSize);
        uint32_t size = 0;
        uint16_t enclId = rd16(entry, 0);
        rval = GetEnclStatusFunc(ctrlId, enclId, status.get(), kHealthEnclStatusSize, &size);
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "GetEnclStatusFunc failed. Encl deviceId 0x%x may be turned off, rval 0x%x", enclId, rval);
            // Power supplies, fans, sensors and electronics of the list entry, all undeterminable.
            const uint8_t counted[4] = {entry[4], entry[5], entry[6], entry[8]};
            qxcore::SesUnknownElementStates(counted, block);
        } else {
            qxcore::SesCountElementStates(status.get(), size, block);
        }
        wr16(record, 14, static_cast<uint16_t>(k + 1));
    }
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
    uint8_t driver[kDriverVersionSize];
    // The driver's version from the first controller that answered discovery.
    QX_IT_CTRL_S* first = nullptr;
    for (uint32_t i = 0; i < GetCtrlCount() && i < kMaxControllers && first == nullptr; ++i) {
        QX_IT_CTRL_S* ctrl = GetCtrlByIndex(static_cast<uint8_t>(i));
        if (ctrl != nullptr && ctrl->failedRead == nullptr) first = ctrl;
    }
    GetDriverVersionFunc(first != nullptr ? first->ctrlId : 0, driver);
    QXLOG(kLogInfo, "ctrlCount = 0x%x", GetCtrlCount());
    // Each controller's image components, logged after the versions.
    struct Components {
        uint32_t ctrlId;
        uint32_t count;
        char name[kMaxImageComponents][8];
        char version[kMaxImageComponents][32];
    };
    std::vector<Components> controllers;
    std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoSize]());
    for (uint32_t i = 0; i < GetCtrlCount() && i < kMaxControllers; ++i) {
        QX_IT_CTRL_S* ctrl = GetCtrlByIndex(static_cast<uint8_t>(i));
        if (ctrl == nullptr) {
            QXLOG(kLogInfo, "pCtrl is NULL for ctrlIndex = 0x%x", i);
            continue;
        }
        if (ctrl->failedRead != nullptr) continue;
        QXLOG(kLogInfo, "ctrlId = 0x%x", ctrl->ctrlId);
        Components c;
        std::memset(&c, 0, sizeof(c));
        c.ctrlId = ctrl->ctrlId;
        if (GetCtrlInfoFunc(ctrl->ctrlId, info.get()) == QX_SUCCESS) {
            // The record holds at most kMaxImageComponents, whatever its count says.
            c.count = std::min<uint32_t>(rd32(info.get(), kImageComponentCount), kMaxImageComponents);
            for (uint32_t k = 0; k < c.count; ++k) {
                const uint8_t* entry = info.get() + kImageComponents + kImageComponentSize * k;
                std::memcpy(c.name[k], entry, sizeof(c.name[k]));
                std::memcpy(c.version[k], entry + 8, sizeof(c.version[k]));
            }
            const size_t order[4] = {2, 0, 6, 4};  // device, vendor, subsystem device, subsystem vendor
            for (int k = 0; k < 4; ++k) ctrl->pciIds[k] = rd16(info.get(), order[k]);
        }
        controllers.push_back(c);
    }
    QXLOG(kLogInfo, "Library version :%.2s.%.2s%.2s.%.2s%.2s.%.2s%.2s", kVersionCells[0], kVersionCells[1],
          kVersionCells[2], kVersionCells[3], kVersionCells[4], kVersionCells[5], kVersionCells[6]);
    QXLOG(kLogInfo, "OS Name : %.16s   OS Version : %.12s", reinterpret_cast<char*>(driver + 12),
          reinterpret_cast<char*>(driver + 28));
    QXLOG(kLogInfo, "Driver Name : %.20s   Driver Version : %.52s", reinterpret_cast<char*>(driver + 40),
          reinterpret_cast<char*>(driver + 60));
    for (const Components& c : controllers) {
        QXLOG(kLogInfo, "Controller 0x%x", c.ctrlId);
        for (uint32_t k = 0; k < c.count; ++k)
            QXLOG(kLogInfo, "ImageComponent[0x%x] => Name : %.8s    Version : %.32s", k, c.name[k], c.version[k]);
    }
}

}  // namespace qxit

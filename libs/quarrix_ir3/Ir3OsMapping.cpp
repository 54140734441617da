#include "libs/quarrix_ir3/Ir3OsMapping.h"

#include <cstring>
#include <string>
#include <vector>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxDriveMap.h"

namespace qxir3 {

namespace {

const uint32_t kAdapterNameSize = 32;
const uint32_t kRescanTries = 20;
const uint32_t kRescanWaitMs = 3000;
const uint32_t kFailed = 0xFFFFFFFFu;

bool adapterOf(const QX_CTRL_S* c, char* adapter) {
    std::memset(adapter, 0, kAdapterNameSize + 1);
    return itPlatform()->mapBusSlotFunc(c->pciBus, c->pciDevice, c->pciFunction, adapter, kAdapterNameSize) == 0;
}

struct Path {
    uint32_t channel = 0, target = 0, lun = 0;
};

// The device's first path; false when it has none or the query fails.
int firstPath(const std::string& uid, Path* path) {
    uint32_t channels[kMaxDevicePaths] = {0}, targets[kMaxDevicePaths] = {0}, luns[kMaxDevicePaths] = {0};
    int n = itPlatform()->devicePaths(uid.c_str(), channels, targets, luns, kMaxDevicePaths);
    if (n > 0) *path = {channels[0], targets[0], luns[0]};
    return n;
}

bool readOsVpd(const std::string& uid, uint8_t* page) {
    std::memset(page, 0, kOsVpdSize);
    return itPlatform()->vpd83(uid.c_str(), page, kOsVpdSize) == 0;
}

bool matchesWwid(const uint8_t* page, const uint8_t* wwid) {
    return (page[5] & 0x0F) == 3 && (page[8] >> 4) == 6 && std::memcmp(page + 16, wwid, 8) == 0;
}

// The failures of the adapter's queries (1.12 and the device names).
void logMapLine(qxcore::DriveMapNote note, const char* line) {
    switch (note) {
        case qxcore::kNoteNoAddress:
        case qxcore::kNoteAdapterFailed:
        case qxcore::kNoteAddressOfFailed:
        case qxcore::kNoteUidsFailed:
            QXDebugLog("%s\n", line);
            break;
        default:
            break;
    }
}

// The walk of 1.21.
void logDriveMapLine(qxcore::DriveMapNote note, const char* line) {
    switch (note) {
        case qxcore::kNoteNoAddress:
        case qxcore::kNoteAdapterFailed:
        case qxcore::kNoteUidsFailed:
            QXDebugLog("GetDriveMapInfoFunc: %s\n", line);
            break;
        case qxcore::kNoteAddress:
        case qxcore::kNoteUidCount:
        case qxcore::kNoteUidReleased:
            QXDebugLog("%s\n", line);
            break;
        case qxcore::kNoteVpdFailed:
        case qxcore::kNoteMatched:
            QXDebugLog("GetDriveMapInfoFunc:%s\n", line);
            break;
        case qxcore::kNotePathsFailed:
            QXDebugLog("GetDriveMapInfoFunc:VmkuserStorage_GetAllChannelsTargetsLunsForVmkernelDeviceUID failed\n");
            break;
        default:
            break;
    }
}

// The active device UIDs of the controller's adapter; false, logged, when the controller has no
// PCI address or the platform cannot name the adapter or its devices.
bool deviceUidsOf(const QX_CTRL_S* c, qxcore::DriveMapLog log, std::vector<std::string>* uids) {
    return qxcore::ActiveDeviceUids(itPlatform(), c->pciBus, c->pciDevice, c->pciFunction, c->portNum, uids, log);
}

}  // namespace

uint32_t GetAllLdVpd83(uint32_t ctrlId, uint8_t* list) {
    std::memset(list, 0, kLdVpd83ListSize);
    std::vector<uint8_t> lds(kLdListSize, 0);
    uint32_t rval = GetLDListFunc(ctrlId, lds.data());
    if (rval != QX_SUCCESS) return rval;
    uint32_t count = rd32(lds.data(), 0);
    if (count > kMaxLds) count = kMaxLds;
    if (count == 0) {
        QXDebugLog("GetAllLdVpd83: No config present\n");
        return QX_ERR_INVALID_PARAMETER;
    }
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t target = lds[8 + 16 * i];
        RaidPage page1(64);
        if (!page1.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
        rval = GetVolumePage1(ctrlId, target, page1.slot());
        if (rval != QX_SUCCESS) continue;
        QXDebugLog("\nVol Page 1 dump VolId %d\n", target);
        QXDebugDump("Raid Voume page 1 dump:", page1.get(), 64);
        uint8_t* e = list + 4 + kLdVpd83EntrySize * n++;
        wr32(e, 0, target);
        std::memcpy(e + 4, page1.get() + 48, 8);
        QXDebugLog("GetAllLdVpd83: ctrlId %d, targetId %d\n", ctrlId, target);
    }
    wr32(list, 0, n);
    return rval;
}

uint32_t vmware_GetOSDriveFunc(const uint8_t* list, uint8_t* map) {
    std::memset(map, 0, kDriveMapSize);
    QXDebugLog("vmware_GetOSDriveFunc entry");
    uint32_t lds = rd32(list, 0);
    if (lds > kMaxLds) lds = kMaxLds;
    for (uint32_t slot = 0; slot < QX_MAX_CONTROLLERS; ++slot) {
        QX_CTRL_S* c = GetCtrlByIndex(slot);
        if (c == nullptr) {
            QXDebugLog("Got an invalid controller handle\n");
            continue;
        }
        std::vector<std::string> uids;
        if (!deviceUidsOf(c, logMapLine, &uids)) return kFailed;
        for (uint32_t i = 0; i < lds; ++i) {
            const uint8_t* e = list + 4 + kLdVpd83EntrySize * i;
            uint32_t target = rd32(e, 0);
            if (target > 0xFF) continue;
            RaidPage page1(64);
            if (!page1.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
            uint32_t rval = GetVolumePage1(c->ctrlId, static_cast<uint8_t>(target), page1.slot());
            if (rval != QX_SUCCESS) {
                QXDebugLog("vmware_GetOSDriveFunc:GetRaidVolume Failed %d\n", rval);
                continue;
            }
            QXDebugLog("vmware_GetOSDriveFunc:Got a Raid Volume \n");
            const uint8_t* wwid = page1.get() + 48;
            uint8_t page[kOsVpdSize];
            for (uint32_t u = 0; u < uids.size(); ++u) {
                if (!readOsVpd(uids[u], page)) {
                    QXDebugLog("Problem gathering vpd83 info for path: %s\n", uids[u].c_str());
                    return kFailed;
                }
                QXDebugLog("vmware_GetOSDriveFunc: Read the osvpd page");
                if (!matchesWwid(page, wwid)) continue;
                Path path;
                if (firstPath(uids[u], &path) > 0)
                    qxcore::AppendDriveMapEntry(map, target, u, path.channel, path.target, uids[u]);
                break;
            }
        }
    }
    uint32_t mapped = rd32(map, 0);
    QXDebugLog("vmware_GetOsDriveFunc: mappedDevicesCount %d, ld count %d\n", mapped, lds);
    if (mapped == lds) return QX_SUCCESS;
    QXDebugLog("vmware_GetOSDriveFunc: OS drive count less than # ld present OS drv cnt %d, num ld %d\n", mapped, lds);
    return QX_ERR_OS_DRIVE_COUNT;
}

uint32_t GetLdOsDriveMapFunc(uint32_t ctrlId, uint8_t* map) {
    std::memset(map, 0, kDriveMapSize);
    std::vector<uint8_t> list(kLdVpd83ListSize, 0);
    if (GetAllLdVpd83(ctrlId, list.data()) != QX_SUCCESS || rd32(list.data(), 0) == 0) return QX_SUCCESS;
    uint32_t rval = vmware_GetOSDriveFunc(list.data(), map);
    if (rval != QX_ERR_OS_DRIVE_COUNT) return rval;
    QXMsSleep(1000);
    return vmware_GetOSDriveFunc(list.data(), map);
}

uint32_t GetDriveMapInfoFunc(uint32_t ctrlId, uint8_t* map) {
    QX_CTRL_S* c = GetCtrl(ctrlId);
    if (c == nullptr) return QX_ERR_INVALID_CTRL;
    std::memset(map, 0, kDriveMapSize);
    std::vector<qxcore::DriveVpd> kept;
    std::vector<QX_IR_PD_INFO_S> devices(kMaxPds);
    uint32_t n = CopyValidPds(ctrlId, devices.data(), kMaxPds);
    for (uint32_t i = 0; i < n && i < kMaxPds; ++i) {
        const QX_IR_PD_INFO_S& d = devices[i];
        if (d.physDiskNum != kNotRaidMember || d.ldTargetId != 0xFFFF) continue;
        qxcore::DriveVpd k;
        k.deviceId = d.deviceId;
        std::memset(k.page, 0, sizeof(k.page));
        if (FireSCSIInquiry(ctrlId, d.devHandle, false, 0x83, kDriveVpdSize, k.page) == QX_SUCCESS) kept.push_back(k);
    }
    QXDebugLog("GetDriveMapInfoFunc:After FIRESCSI \n");
    if (kept.empty()) {
        QXDebugLog("GetDriveMapInfoFunc:No VPD83 for any dev \n");
        return QX_SUCCESS;
    }
    if (c->ctrlId == 255) {
        QXDebugLog("GetDriveMapInfoFunc:Got an invalid ctrlId: %d\n", c->ctrlId);
        return kFailed;
    }
    uint32_t rval = qxcore::MapOsDrives(itPlatform(), c->pciBus, c->pciDevice, c->pciFunction, c->portNum, kept, map,
                                        logDriveMapLine);
    QXDebugLog("Returning status=%d\n", static_cast<int>(rval));
    return rval;
}

uint32_t get_vm_os_device_name_from_device_number(uint32_t ctrlId, uint32_t deviceNumber, char* name) {
    QX_CTRL_S* c = GetCtrl(ctrlId);
    if (c == nullptr || c->ctrlId == 255) {
        QXDebugLog("Got an invalid ctrlId: %d\n", ctrlId);
        return kFailed;
    }
    std::vector<std::string> uids;
    if (!deviceUidsOf(c, logMapLine, &uids)) return kFailed;
    if (deviceNumber >= uids.size()) return kFailed;
    const std::string& uid = uids[deviceNumber];
    Path path;
    if (firstPath(uid, &path) <= 0) return kFailed;
    if (uid.size() >= kOsDeviceNameSize) {
        QXDebugLog("get_vm_os_device_name_from_device_number: deviceUIDs length %d is greater than 256 bytes returning",
                   static_cast<int>(uid.size()));
        return kFailed;
    }
    std::memcpy(name, uid.c_str(), uid.size() + 1);
    return QX_SUCCESS;
}

uint32_t map_deviceUID_to_device_node(const char* uid, char* node) {
    if (uid == nullptr || node == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    std::vector<std::string> names;
    if (!itPlatform()->listDir(itpaths::kDiskByIdFolder, &names)) {
        QXDebugLog("map_deviceUID_to_device_node: can't open the device directory");
        return kFailed;
    }
    const char* key = std::strlen(uid) > 8 ? uid + 8 : "";
    for (const std::string& entry : names) {
        if (entry.find("part") != std::string::npos || entry.find(key) == std::string::npos) continue;
        char link[kDeviceNodeLinkSize + 1] = {0};
        std::string path = std::string(itpaths::kDiskByIdFolder) + "/" + entry;
        int n = itPlatform()->readLink(path.c_str(), link, sizeof(link));
        if (n < 0) continue;
        link[n < static_cast<int>(kDeviceNodeLinkSize) ? n : kDeviceNodeLinkSize] = '\0';
        const char* text = std::strlen(link) > 6 ? link + 6 : "";
        std::memcpy(node, text, std::strlen(text) + 1);
        QXDebugLog("devNode %s %d", node, n);
        return QX_SUCCESS;
    }
    return kFailed;
}

uint32_t qx_vmware_rescan(uint32_t ctrlId) {
    int inCos = 0;
    if (itPlatform()->inCos(&inCos) != 0) return kFailed;
    QX_CTRL_S* c = GetCtrl(ctrlId);
    if (c == nullptr) return QX_ERR_INVALID_PARAMETER;
    char adapter[kAdapterNameSize + 1];
    if (!adapterOf(c, adapter)) {
        QXDebugLog("%s: Failed to map %u:%u:%u to vmkernel adapter\n", "Rescan", c->pciBus, c->pciDevice,
                   c->pciFunction);
        return QX_ERR_INVALID_PARAMETER;
    }
    for (uint32_t attempt = 1; attempt <= kRescanTries; ++attempt) {
        QXMsSleep(kRescanWaitMs);
        int status = itPlatform()->rescanAdapter(adapter);
        if (status == 0) return QX_SUCCESS;
        std::string text = itPlatform()->statusText(status);
        QXDebugLog("qx_vmware_rescan: VmkuserCompat_RescanVmkernelHba failed; %s\n", adapter);
        QXDebugLog("%s: Failed  on %u:%u:%u vmkernel adapter\n", "Rescan", c->pciBus, c->pciDevice, c->pciFunction);
        QXDebugLog("qx_vmware_rescan: %s: Failed to scan child status=%d errno=%d str=%s\n", adapter, status, status,
                   text.c_str());
        QXDebugLog("qx_vmware_rescan: VmkuserCompat_RescanVmkernelHba failed Retrying %d\n", attempt);
    }
    return QX_ERR_INVALID_PARAMETER;
}

uint32_t GetLdOsDriveMap(QxLibCmdParam* packet) {
    uint8_t* map = static_cast<uint8_t*>(packetData(packet));
    if (map == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    if (IsCtrlIT(packet->ctrlId)) return QX_ERR_INVALID_CMD;
    if (packet->dataSize < kDriveMapSize) return QX_ERR_INCORRECT_DATA_SIZE;
    return GetLdOsDriveMapFunc(packet->ctrlId, map);
}

uint32_t GetDriveMapInfo(QxLibCmdParam* packet) {
    uint8_t* map = static_cast<uint8_t*>(packetData(packet));
    if (packet->dataSize < kDriveMapSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (map == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    GetDriveMapInfoFunc(packet->ctrlId, map);
    return QX_SUCCESS;
}

}  // namespace qxir3

// Initialisation and exit of the IR3 library and its small system and controller commands.
#include "libs/quarrix_ir3/Ir3Init.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_ir3/Ir3AenRegistration.h"
#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Discovery.h"
#include "libs/quarrix_ir3/Ir3Enclosure.h"
#include "libs/quarrix_ir3/Ir3EventThreads.h"
#include "libs/quarrix_ir3/Ir3Flash.h"
#include "libs/quarrix_ir3/Ir3Monitors.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxSes.h"

namespace qxir3 {

namespace {

pthread_mutex_t gAenRegMutex;
bool aenMutexReady = false;

uint32_t initMutexOnce(pthread_mutex_t* mutex, bool* ready, const char* failureLine) {
    if (*ready) return QX_SUCCESS;
    uint32_t rval = QXInitMutex(mutex);
    if (rval != QX_SUCCESS) {
        QXDebugLog(failureLine, rval);
        return rval;
    }
    *ready = true;
    return QX_SUCCESS;
}

uint32_t OSSpecificInitialize() {
    gParentPid = itPlatform()->pid();
    if (itPlatform()->exists(itpaths::kEsxMarker)) return QX_SUCCESS;
    QXDebugLog("\n VmWare Library on Non VmWare System Exiting..");
    return QX_ERR_DEVICE_OPEN_FAILED;
}

void PrintVersions() {
    uint32_t count = GetCtrlCount();
    QXDebugLog("PrintVersions : CtrlCount = %d\n", count);
    uint8_t driver[kDriverVersionSize] = {0};
    // The driver's version from the first controller that answered discovery.
    for (uint32_t i = 0; i < count; ++i) {
        const QX_CTRL_S* ctrl = GetCtrlByIndex(i);
        if (ctrl == nullptr || ctrl->failedRead != nullptr) continue;
        GetDriverVersionFunc(ctrl->ctrlId, driver);
        break;
    }
    QXDebugLog("Library version : %s.%s\n", kLibVersionMajor, kLibVersionMinor);
    QXDebugLog("OS Name : %.16s   OS Version : %.12s\n", reinterpret_cast<char*>(driver + 12),
               reinterpret_cast<char*>(driver + 28));
    QXDebugLog("Driver Name : %.20s   Driver Version : %.52s\n", reinterpret_cast<char*>(driver + 40),
               reinterpret_cast<char*>(driver + 60));
    std::unique_ptr<uint8_t[]> info(new (std::nothrow) uint8_t[kCtrlInfoSize]());
    if (!info) return;
    for (uint32_t i = 0; i < count; ++i) {
        QX_CTRL_S* ctrl = GetCtrlByIndex(i);
        if (ctrl == nullptr) {
            QXDebugLog("PrintVersions: pCtrl is NULL for ctrlIndex = %d\n", i);
            continue;
        }
        if (ctrl->failedRead != nullptr) continue;
        if (GetCtrlInfoFunc(ctrl->ctrlId, info.get()) != QX_SUCCESS) continue;
        QXDebugLog("Controller %d\n", i);
        uint32_t components = rd32(info.get(), 180);
        for (uint32_t c = 0; c < components && c < 8; ++c) {
            const uint8_t* e = info.get() + 184 + 72 * c;
            QXDebugLog("ImageComponent[%d] => Name : %.8s   Version : %.32s\n", c, reinterpret_cast<const char*>(e),
                       reinterpret_cast<const char*>(e + 8));
        }
    }
}

}  // namespace

uint32_t InitLib(uint8_t* list) {
    if (list == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    std::memset(list, 0, kCtrlListSize);
    if (gQXSystemIR.initialised != 0) {
        FillCtrlList(list);
        return QX_SUCCESS;
    }
    uint32_t rval = DebugInit();
    if (rval != QX_SUCCESS) return rval;
    rval = initMutexOnce(&gAenRegMutex, &aenMutexReady, "InitLib: QXInitMutex failed, rval %d\n");
    if (rval != QX_SUCCESS) return rval;
    rval = initMutexOnce(&gQXSystemIR.mutex, &gQXSystemIR.mutexReady, "InitLib: InitMutex Failed Return Value %d!! \n");
    if (rval != QX_SUCCESS) return rval;
    rval = initMutexOnce(&gQXSystemIR.m_CacheUpdateMutex, &gQXSystemIR.cacheMutexReady,
                         "InitLib: m_CacheUpdateMutex Init Failed Return Value %d!! \n");
    if (rval != QX_SUCCESS) return rval;
    {
        QXAcquireMutex(&gQXSystemIR.mutex);
        gQXSystemIR.params[0] = gQXDebugIR.level;
        gQXSystemIR.params[1] = static_cast<uint8_t>((gQXSystemIR.params[1] & ~1) | (gQXDebugIR.append == 0 ? 1 : 0));
        QXReleaseMutex(&gQXSystemIR.mutex);
    }
    rval = OSSpecificInitialize();
    if (rval != QX_SUCCESS) {
        QXDebugLog("InitLib: OSSpecificInitialize Failed Return Value %d!! \n", rval);
        return rval;
    }
    rval = DiscoverCtrl(list);
    if (rval != QX_SUCCESS) {
        QXDebugLog("InitLib: DiscoveryCtrl Failed Return Value %d!! \n", rval);
        return rval;
    }
    gQXSystemIR.initialised = 1;
    PrintVersions();
    BuildConfigPageSizes();
    // The controllers that failed at discovery are not registered: nothing more goes to them.
    uint8_t registered[kCtrlListSize];
    FillCtrlList(registered, true);
    if (rd16(registered, 0) > 0) {
        // Keeps the device cache current from the adapters' events; a failure only costs that.
        rval = InternalRegisterForAEN(registered);
        if (rval != QX_SUCCESS)
            QXDebugLog(
                "InitLib: Failed to internally register for AEN!! rval 0x%x. Internal cache may not be updated!!",
                rval);
    } else {
        QXDebugLog("InitLib: Skipping Internal AEN reg, pCtrlList->count = %d", rd16(registered, 0));
    }
    return QX_SUCCESS;
}

uint32_t CleanLibrary() {
    if (gExitLib != 0) return QX_SUCCESS;
    gAenRegIR.CleanUp();
    if (VMWARE_NATIVE_DRV_SUPPORT != 0) DestroyMgmtHandles();
    if (gQXSystemIR.mutexReady) QXAcquireMutex(&gQXSystemIR.mutex);
    for (uint32_t i = 0; i < QX_MAX_CONTROLLERS; ++i) {
        QX_CTRL_S& slot = gQXSystemIR.ctrl[i];
        if (slot.ctrlId == kFreeSlot) continue;
        CQXIRPDInfo* cache = CacheOf(slot.ctrlId);
        if (cache != nullptr) ResetPdInfo(cache);
        FreeMonitorState(i);
        if (slot.mutexReady && QXDestroyMutex(&slot.ctrlMutex) != QX_SUCCESS)
            QXDebugLog("CleanUp: QXDestroyMutex Failed %d\n", QX_ERR_MUTEX_DESTROY_FAILED);
        ClearCtrl(&slot);
        slot.mode = 0;
    }
    gQXSystemIR.count = 0;
    if (gQXSystemIR.mutexReady) {
        QXReleaseMutex(&gQXSystemIR.mutex);
        QXDestroyMutex(&gQXSystemIR.mutex);
        gQXSystemIR.mutexReady = false;
    }
    if (gQXSystemIR.cacheMutexReady) {
        QXDestroyMutex(&gQXSystemIR.m_CacheUpdateMutex);
        gQXSystemIR.cacheMutexReady = false;
    }
    // The monitors are joined; a registration left (its callback still running) may still read the
    // stores, which then stay.
    if (gAenRegIR.m_count == 0) {
        FreeLibraryEvents();
        FreePdCaches();
    }
    DebugCleanUp();
    return QX_SUCCESS;
}

uint32_t InitLibCommand(QxLibCmdParam* packet) { return InitLib(static_cast<uint8_t*>(packetData(packet))); }

uint32_t GetCtrlList(QxLibCmdParam* packet) {
    FillCtrlList(static_cast<uint8_t*>(packetData(packet)));
    return QX_SUCCESS;
}

uint32_t GetLibVersion(QxLibCmdParam* packet) {
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    std::memset(out, 0, kLibVersionSize);
    std::memcpy(out, kLibVersionMinor, std::strlen(kLibVersionMinor));
    std::memcpy(out + 7, kLibVersionMajor, std::strlen(kLibVersionMajor));
    return QX_SUCCESS;
}

uint32_t GetLibParams(QxLibCmdParam* packet) {
    QXAcquireMutex(&gQXSystemIR.mutex);
    std::memcpy(packetData(packet), gQXSystemIR.params, kLibParamsSize);
    QXReleaseMutex(&gQXSystemIR.mutex);
    return QX_SUCCESS;
}

uint32_t SetLibParams(QxLibCmdParam* packet) {
    const uint8_t* in = static_cast<const uint8_t*>(packetData(packet));
    const uint8_t oldLevel = gQXDebugIR.level;
    const uint8_t oldOverwrite = gQXDebugIR.append == 0 ? 1 : 0;
    uint32_t rval = SetDebugLevel(in[0]);
    if (rval != QX_SUCCESS) return rval;
    rval = SetOverwrite(in[1] & 1);
    if (rval != QX_SUCCESS) {
        SetDebugLevel(oldLevel);
        return rval;
    }
    char dir[kLibParamsSize - 9 + 1];
    std::memcpy(dir, in + 9, kLibParamsSize - 9);
    dir[kLibParamsSize - 9] = '\0';
    rval = SetDebugDir(dir);
    if (rval != QX_SUCCESS) {
        SetDebugLevel(oldLevel);
        SetOverwrite(oldOverwrite);
        return rval;
    }
    QXAcquireMutex(&gQXSystemIR.mutex);
    std::memcpy(gQXSystemIR.params, in, kLibParamsSize);
    QXReleaseMutex(&gQXSystemIR.mutex);
    return QX_SUCCESS;
}

uint32_t ExitLib(QxLibCmdParam*) {
    gQuitAEN = 1;
    gQXExitEnclosureMonitor = 1;
    CleanLibrary();
    // The control device goes with the library, as the driver keeps the host for its openers.
    if (ghVastaDev >= 0) {
        itPlatform()->closeDevice(ghVastaDev);
        ghVastaDev = -1;
    }
    gExitLib = 1;
    return QX_SUCCESS;
}

uint32_t DecideFlashCommand(QxLibCmdParam* packet) {
    for (int i = 0; i < 3; ++i)
        QXDebugLog("DecideFlashCommand:CommandParam cmdParam_1b[%d] received:%d", i, packet->cmdParam_1b[8 + i]);
    return packet->cmdParam_1b[8] <= 3 ? FlashCtrlFirmware(packet) : QX_SUCCESS;
}

uint32_t GetDriverVersionFunc(uint32_t ctrlId, uint8_t* record) {
    std::memset(record, 0, kDriverVersionSize);
    uint8_t info[80];
    uint32_t rval = GetIocInfo(ctrlId, info);
    if (rval == QX_SUCCESS) {
        char text[33];
        std::memcpy(text, info + 36, 32);
        text[32] = '\0';
        char* dash = std::strchr(text, '-');
        if (dash != nullptr) *dash = '\0';
        // Name up to byte 59, version up to byte 111; both NUL-terminated.
        std::memcpy(record + 40, text, std::min<size_t>(std::strlen(text), 19));
        if (dash != nullptr) std::memcpy(record + 60, dash + 1, std::min<size_t>(std::strlen(dash + 1), 51));
    }
    std::string sysname, release;
    if (itPlatform()->uname(&sysname, &release) != 0) {
        QXDebugLog("GetDriverVersion: uname failed, errno %d\n", 0);
    } else {
        std::snprintf(reinterpret_cast<char*>(record + 12), 17, "%s", sysname.c_str());
        unsigned major = 0, minor = 0;
        if (std::sscanf(release.c_str(), "%u.%u", &major, &minor) == 2)
            std::snprintf(reinterpret_cast<char*>(record + 28), 12, "%u.%u", major, minor);
    }
    QXDebugLog("GetOSVersion: osname %.16s, osver %.12s", reinterpret_cast<char*>(record + 12),
               reinterpret_cast<char*>(record + 28));
    return rval;
}

uint32_t GetDriverVersionCommand(QxLibCmdParam* packet) {
    return GetDriverVersionFunc(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)));
}

uint32_t GetCtrlHealth(uint32_t ctrlId, uint8_t* record) {
    if (record == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    std::memset(record, 0, kCtrlHealthSize);
    if (GetCtrl(ctrlId) == nullptr) {
        QXDebugLog("GetCtrlInfoFunc: pCtrl is NULL, ctrlId %d\n", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    std::unique_ptr<uint8_t[]> info(new (std::nothrow) uint8_t[kCtrlInfoSize]());
    std::unique_ptr<uint8_t[]> list(new (std::nothrow) uint8_t[kEnclListSize]());
    std::unique_ptr<uint8_t[]> status(new (std::nothrow) uint8_t[qxcore::kSesHealthRecordLimit]());
    if (!info || !list || !status) {
        QXDebugLog("GetCtrlHealth: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = GetCtrlInfoFunc(ctrlId, info.get());
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetCtrlHealth: GetCtrlInfoFunc failed, rval 0x%x\n", rval);
    } else {
        uint16_t present = rd16(info.get(), 1472), degraded = rd16(info.get(), 1474), offline = rd16(info.get(), 1476);
        wr16(record, 0, static_cast<uint16_t>(present - degraded - offline));
        wr16(record, 2, degraded);
        wr16(record, 4, offline);
        wr16(record, 10, rd16(info.get(), 1482));
        wr16(record, 12, rd16(info.get(), 1484));
        wr16(record, 2068, rd16(info.get(), 1494));  // uncorrectable memory errors
    }
    uint32_t disks = 0;
    CountValidPds(ctrlId, &disks);
    wr16(record, 8, static_cast<uint16_t>(disks));
    rval = GetEnclListFunc(ctrlId, list.get());
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetCtrlHealth: GetEnclListFunc failed, rval 0x%x\n", rval);
        return QX_SUCCESS;
    }
    // The list holds at most kMaxEnclosures entries, and so many are recorded.
    uint32_t enclosures = rd32(list.get(), 0);
    if (enclosures > kMaxEnclosures) enclosures = kMaxEnclosures;
    for (uint32_t k = 0; k < enclosures; ++k) {
        const uint8_t* entry = list.get() + 8 + kEnclListEntry * k;
        uint8_t* block = record + 16 + qxcore::kSesHealthBlock * k;
        const uint16_t enclDevId = rd16(entry, 0);
        std::memset(status.get(), 0, qxcore::kSesHealthRecordLimit);
        rval = GetEnclStatusFunc(ctrlId, enclDevId, qxcore::kSesHealthRecordLimit, status.get());
        if (rval != QX_SUCCESS) {
            QXDebugLog("GetCtrlHealth: GetEnclStatusFunc failed. Encl deviceId %d may be turned off, rval 0x%x\n",
                       enclDevId, rval);
            // Power supplies, cooling, temperature sensors and SIMs of the list entry.
            const uint8_t counted[4] = {entry[4], entry[5], entry[6], entry[8]};
            qxcore::SesUnknownElementStates(counted, block);
        } else {
            qxcore::SesCountElementStates(status.get(), rd32(status.get(), 0), block);
        }
        wr16(record, 14, static_cast<uint16_t>(k + 1));
    }
    return QX_SUCCESS;
}

uint32_t GetCtrlHealthCommand(QxLibCmdParam* packet) {
    return GetCtrlHealth(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)));
}

uint32_t GetSystemHealth(QxLibCmdParam* packet) {
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    std::memset(out, 0, kSystemHealthSize);
    uint32_t rval = QX_SUCCESS;
    uint16_t filled = 0;
    uint32_t count = GetCtrlCount();
    for (uint32_t slot = 0; slot < QX_MAX_CONTROLLERS && filled < count; ++slot) {
        QX_CTRL_S* ctrl = GetCtrlByIndex(slot);
        if (ctrl == nullptr) continue;
        rval = GetCtrlHealth(ctrl->ctrlId, out + 4 + kCtrlHealthSize * filled);
        if (rval != QX_SUCCESS) QXDebugLog("GetSystemHealth: GetCtrlHealth failed, rval = %X\n", rval);
        ++filled;
    }
    wr16(out, 0, filled);
    return rval;
}

namespace {

// At process end the initialising process cleans up whatever the exit command left.
__attribute__((destructor)) void Quarrixir_fini() {
    if (gQXSystemIR.initialised == 0 || gExitLib != 0 || itPlatform()->pid() != gParentPid) return;
    CleanLibrary();
    if (ghVastaDev >= 0) itPlatform()->closeDevice(ghVastaDev);
    ghVastaDev = -1;
}

}  // namespace

}  // namespace qxir3

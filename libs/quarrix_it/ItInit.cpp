// Library initialisation: debug settings, mutexes, discovery on the management road or through
// the control device, per-controller set-up, the internal event registration; and exit.
#include "libs/quarrix_it/ItInit.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_it/ItConnections.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItEvents.h"
#include "libs/quarrix_it/ItHealth.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItMonitor.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItSes.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "libs/quarrix_it/ItUpload.h"
#include "qxcore/QxMgmtSignature.h"
#include "qxcore/QxTransport.h"

namespace qxit {

namespace {

const uint32_t kCtrlPorts = 128;
const uint32_t kIntegratedRaid = 0x1000;
const char kAdapterInfoRead[] = "adapter information read";

using qxcore::CallbackTable;
using qxcore::kCallbackCount;
using qxcore::Signature;

// A cleared slot of the next controller id with its mutex; fn names the discovery in the lines.
bool newSlot(uint32_t handle, QX_IT_CTRL_S* slot, const char* fn) {
    ClearSlot(slot);
    slot->ctrlId = GetCtrlCount() | kCtrlIdTag;
    slot->m_handle = handle;
    if (QXInitMutex(&slot->m_ctrlMutex) != QX_SUCCESS) {
        QXLOG_AS(fn, kLogError, "InitMutex Failed Return Value 0x%x!!", QX_ERR_MUTEX_INIT_FAILED);
        return false;
    }
    slot->mutexReady = true;
    return true;
}

// The adapter information of a management handle, asked once more when the driver fails it; the
// driver's result. Each failure is logged as the search (first) or the set-up logs it.
int invokeAdapterInfo(uint32_t handle, uint8_t* info, bool search) {
    return qxcore::AskOnceMore(
        [&]() {
            std::memset(info, 0, kNativeAdapterInfoSize);
            return itPlatform()->mgmtInvoke(handle, kReqAdapterInfo, info);
        },
        [&](int rc) {
            if (search)
                QXLOG_AS("vmwareNativeDriverDiscovery", kLogWarn, "vmk_MgmtUserCallbackInvoke failed, rc = 0x%x",
                         static_cast<unsigned>(rc));
            else
                QXLOG_AS("DiscoverCtrl", kLogError, "Invoke failed rc : 0x%x", static_cast<unsigned>(rc));
        });
}

// Whether a request's result is the driver failing an adapter it has, rather than answering that
// the port has none.
bool adapterFailed(uint32_t rval) {
    return rval == QX_ERR_IOCTL_FAILED && qxcore::DriverFailedItsAdapter(LastDriverError());
}

// The control device's adapter information of a controller, asked once more when the driver
// fails it for an adapter it has.
uint32_t controlAdapterInfo(uint32_t ctrlId, uint8_t* info) {
    uint32_t rval = GetAdapterInfo(ctrlId, info);
    if (adapterFailed(rval)) {
        QXLOG_AS("DiscoverCtrl", kLogInfo, "GetAdapterInfo failed rval 0x%x; asking once more", rval);
        rval = GetAdapterInfo(ctrlId, info);
    }
    return rval;
}

// A controller the driver showed whose discovery read failed twice keeps its place, failed.
void failDiscovery(QX_IT_CTRL_S* ctrl, const char* read, uint32_t status) {
    ctrl->failedRead = read;
    ctrl->failedStatus = status;
    QXLOG_AS("DiscoverCtrl", kLogError, "The %s of ctrlId 0x%x failed with 0x%x; the controller keeps its place", read,
             ctrl->ctrlId, status);
}

void firstInit() {
    if (gQXSystemIT.ctrlCount == 0)
        for (uint32_t i = 0; i < kMaxControllers; ++i) ClearSlot(&gQXSystemIT.ctrl[i]);
}

// IOC facts, the integrated-RAID check, IOC page 0 of one slot.
uint32_t setUpController(QX_IT_CTRL_S* ctrl) {
    std::memset(ctrl->m_iocFactsReply, 0, sizeof(ctrl->m_iocFactsReply));
    uint32_t rval = GetIOCFacts(ctrl->ctrlId, ctrl->m_iocFactsReply);
    if (rval != QX_SUCCESS && rval != QX_ERR_MEMORY_ALLOC_FAILED) {
        QXLog(kLogInfo, "%s: GetIOCFacts failed rval 0x%x; asking once more", "DiscoverCtrl", rval);
        rval = GetIOCFacts(ctrl->ctrlId, ctrl->m_iocFactsReply);
    }
    if (rval != QX_SUCCESS) {
        QXLog(kLogError, "%s: GetIOCFacts failed rval 0x%x ctrlId 0x%x", "DiscoverCtrl", rval, ctrl->ctrlId);
        return QX_SUCCESS;
    }
    if ((rd32(ctrl->m_iocFactsReply, 28) & kIntegratedRaid) != 0) {
        QXLog(kLogError, "%s: Unsupported IR CONTROLLER", "DiscoverCtrl");
        return QX_SUCCESS;
    }
    QXLog(kLogInfo, "%s: I am an IT CONTROLLER", "DiscoverCtrl");
    ctrl->protocol = kProtocolIt;
    QXLog(kLogInfo, "%s: ProductID 0x%x", "DiscoverCtrl", rd16(ctrl->m_iocFactsReply, 26));
    uint8_t* page = nullptr;
    rval = GetIOCPage0(ctrl->ctrlId, &page);
    std::unique_ptr<uint8_t, void (*)(void*)> owned(page, std::free);
    if (page == nullptr) {
        QXLog(kLogError, "%s: [pIOCPage0] Memory alloc failed", "DiscoverCtrl");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (rval == QX_SUCCESS) {
        ctrl->pciDeviceId = rd16(page, 14);
        ctrl->pciRevisionId = page[16];
    }
    GetPackageVersion(ctrl->ctrlId, ctrl->packageVersion, sizeof(ctrl->packageVersion));
    return QX_SUCCESS;
}

}  // namespace

uint32_t GetAdapterInfo(uint32_t ctrlId, uint8_t* record80) { return GetAdapterInfoCommon(ctrlId, record80); }

uint32_t OSSpecificInitialize() {
    gParentPid = itPlatform()->pid();
    if (!itPlatform()->exists(itpaths::kEsxMarker)) {
        QXLOG(kLogError, "VmWare Library on Non VmWare System Exiting..");
        return QX_ERR_DEVICE_OPEN_FAILED;
    }
    return QX_SUCCESS;
}

uint32_t vmwareNativeDriverDiscovery() {
    ItPlatform* platform = itPlatform();
    if (!platform->hasManagement()) return QX_SUCCESS;
    static CallbackTable table;
    for (uint32_t v = 0; v <= kMaxMinorVersion; ++v) {
        Signature sig;
        std::memset(&sig, 0, sizeof(sig));
        sig.version = kSignatureBase | ((v & 0xFF) << 16);
        platform->nameFormat(sig.name, kInterfaceName, v);
        platform->nameInitialize(sig.vendor, kVendorName);
        sig.callbackCount = kCallbackCount;
        sig.callbacks = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(table.bytes));
        uint32_t handle = 0;
        if (platform->mgmtInit(&sig, &handle) != 0) continue;
        int rc = platform->mgmtBegin(handle);
        if (rc != 0) {
            QXLOG(kLogWarn, "vmk_MgmtUserBegin failed rc = %d", rc);
            continue;
        }
        VMWARE_NATIVE_DRV_SUPPORT = 1;
        uint8_t info[kNativeAdapterInfoSize];
        // An adapter whose information fails twice keeps its place: the ones after it keep theirs.
        const bool failed = invokeAdapterInfo(handle, info, true) != 0;
        if (!failed && rd32(info, 12) != kAdapterSas3) {
            QXLOG(kLogInfo, "UNMANAGED controller");
            platform->mgmtDestroy(handle);
            break;
        }
        uint32_t count = GetCtrlCount();
        if (count > kMaxControllers - 1) {
            QXLOG(kLogInfo, "controller count has reached QX_MAX_CONTROLLERS");
            platform->mgmtDestroy(handle);
            break;
        }
        QX_IT_CTRL_S slot;
        if (!newSlot(v, &slot, __func__)) {
            platform->mgmtDestroy(handle);
            return QX_ERR_MUTEX_INIT_FAILED;
        }
        if (failed) {
            failDiscovery(&slot, kAdapterInfoRead, QX_ERR_IOCTL_FAILED);
        } else {
            slot.adapterType = static_cast<uint8_t>(rd32(info, 12));
            slot.m_portNum = rd32(info, 16);
            slot.mgmtIocNumber = rd32(info, 0);
        }
        QXLOG(kLogInfo, "GetPortNo = 0x%x, id = 0x%X, handle = 0x%x", slot.m_portNum, slot.ctrlId, handle);
        if (!AddCtrl(slot)) {
            QXDestroyMutex(&slot.m_ctrlMutex);
            platform->mgmtDestroy(handle);
            break;
        }
        // Indexed by the slot, not by the controller id.
        mgmtHandle[count] = handle;
    }
    return QX_SUCCESS;
}

uint32_t OSSpecificInit() {
    gQXSystemIT.flags &= static_cast<uint8_t>(~1u);
    if (!itPlatform()->deviceExists(itpaths::kControlDevice)) return QX_SUCCESS;
    ghVastaDev = itPlatform()->openDevice(itpaths::kControlDevice);
    if (ghVastaDev < 0) {
        QXLOG(kLogError, "Couldn't open or create /dev/rvxctl! errno: 0x%x", static_cast<unsigned>(errno));
        return QX_ERR_DEVICE_OPEN_FAILED;
    }
    return QX_SUCCESS;
}

uint32_t OSSpecificDiscoverCtrl() {
    for (uint32_t i = 0; i < kCtrlPorts; ++i) {
        if (GetCtrlCount() >= kMaxControllers) {
            QXLOG(kLogInfo, "controller count has reached QX_MAX_CONTROLLERS");
            break;
        }
        // Without the device every probe fails: no controller can be found.
        if (ghVastaDev < 0) break;
        QX_IT_CTRL_S slot;
        if (!newSlot(i, &slot, __func__)) return QX_ERR_MUTEX_INIT_FAILED;
        if (!AddCtrl(slot)) {
            QXDestroyMutex(&slot.m_ctrlMutex);
            break;
        }
        QX_IT_CTRL_S* ctrl = GetCtrlByIndex(static_cast<uint8_t>(GetCtrlCount() - 1));
        uint8_t info[80];
        uint32_t rval = controlAdapterInfo(ctrl->ctrlId, info);
        if (adapterFailed(rval)) {
            failDiscovery(ctrl, kAdapterInfoRead, rval);
            continue;
        }
        ctrl->adapterType = static_cast<uint8_t>(rd32(info, 0));
        if (rval != QX_SUCCESS || ctrl->adapterType != kAdapterSas3) {
            RemoveLastCtrl();
            QXLOG(kLogInfo, "GetAdapterInfo failed for scsi port %d. rval 0x%x", static_cast<int>(i), rval);
            continue;
        }
        uint32_t host = 0;
        if (qx_proc_get_host_no(ctrl->ctrlId, &host) == QX_SUCCESS) ctrl->m_portNum = host;
    }
    QXLOG(kLogInfo, "Controller count = %d", static_cast<int>(GetCtrlCount()));
    return QX_SUCCESS;
}

uint32_t DiscoverCtrl(uint8_t* list) {
    uint32_t rval = vmwareNativeDriverDiscovery();
    if (rval != QX_SUCCESS) QXLOG(kLogError, "vmwareNativeDriverDiscovery failed with rval = 0x%x", rval);
    QXLOG(kLogInfo, "NativeDriverDiscovery Flag = 0x%x", VMWARE_NATIVE_DRV_SUPPORT);
    if (VMWARE_NATIVE_DRV_SUPPORT == 0) {
        rval = OSSpecificInit();
        if (rval != QX_SUCCESS) return rval;
        rval = OSSpecificDiscoverCtrl();
        if (rval != QX_SUCCESS) return rval;
    }
    for (uint32_t i = 0; i < GetCtrlCount() && i < kMaxControllers; ++i) {
        QX_IT_CTRL_S* ctrl = GetCtrlByIndex(static_cast<uint8_t>(i));
        if (ctrl == nullptr || ctrl->failedRead != nullptr) continue;
        if (VMWARE_NATIVE_DRV_SUPPORT != 0) {
            uint8_t info[kNativeAdapterInfoSize];
            if (invokeAdapterInfo(mgmtHandle[i], info, false) != 0) {
                failDiscovery(ctrl, kAdapterInfoRead, QX_ERR_IOCTL_FAILED);
                continue;
            }
            if (rd32(info, 12) == kAdapterSas3) {
                uint32_t location = rd32(info, 84);
                ctrl->pciDevice = location & 0x1F;
                ctrl->pciFunction = (location >> 5) & 0x7;
                ctrl->pciBus = static_cast<uint8_t>(location >> 8);
                ctrl->pciDeviceId = rd32(info, 20);
                ctrl->pciRevisionId = rd32(info, 24);
            }
        } else {
            uint8_t info[80];
            rval = controlAdapterInfo(ctrl->ctrlId, info);
            if (adapterFailed(rval)) {
                QXLOG(kLogError, "GetAdapterInfo failed rval 0x%x; pCtrl 0x%x", rval, ctrl->ctrlId);
                failDiscovery(ctrl, kAdapterInfoRead, rval);
                continue;
            }
            if (rval == QX_SUCCESS && rd32(info, 0) == kAdapterSas3) {
                ctrl->pciDevice = info[72] & 0x1F;
                ctrl->pciFunction = info[72] >> 5;
                ctrl->pciBus = info[73];
                ctrl->pciDeviceId = rd32(info, 8);
                ctrl->pciRevisionId = rd32(info, 12);
                QXLOG(kLogInfo, "Bus:Device:Function 0x%x:0x%x:0x%x, DeviceId 0x%x, RevID 0x%x", ctrl->pciBus,
                      ctrl->pciDevice, ctrl->pciFunction, ctrl->pciDeviceId, ctrl->pciRevisionId);
            } else {
                QXLOG(kLogError, "GetAdapterInfo failed rval 0x%x; pCtrl 0x%x", rval, ctrl->ctrlId);
            }
        }
        rval = setUpController(ctrl);
        if (rval != QX_SUCCESS) return rval;
        UpdateCtrlCache(ctrl);
        SetSASAddresses(ctrl);
        InitEnclSnapshots(ctrl->ctrlId);
    }
    FillCtrlList(list);
    QXLOG(kLogInfo, "Exit with success");
    return QX_SUCCESS;
}

uint32_t InitLib(QxLibCmdParam* packet) {
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    // The list is written whole: a smaller buffer is refused rather than overrun.
    if (packet->dataSize < kCtrlListSize) return QX_ERR_INCORRECT_DATA_SIZE;
    uint8_t* list = static_cast<uint8_t*>(packetData(packet));
    if (gQXSystemIT.initialised != 0) {
        FillCtrlList(list);
        return QX_SUCCESS;
    }
    if (!DebugInit()) return QX_ERR_MUTEX_INIT_FAILED;
    CQXDebug_ReadIniFile();
    if (CAenRegistration_Reset() != QX_SUCCESS) {
        QXLOG(kLogError, "[CAenRegistration_GetMutex] QXInitMutex failed, retVal 0x%x", QX_ERR_MUTEX_INIT_FAILED);
        return QX_ERR_MUTEX_INIT_FAILED;
    }
    if (!gQXSystemIT.mutexesReady) {
        if (QXInitMutex(&gQXSystemIT.m_mutex) != QX_SUCCESS) {
            QXLOG(kLogError, "[gQXSystemIT.m_mutex] QXInitMutex failed retVal 0x%x", QX_ERR_MUTEX_INIT_FAILED);
            return QX_ERR_MUTEX_INIT_FAILED;
        }
        if (QXInitMutex(&gQXSystemIT.m_CacheUpdateMutex) != QX_SUCCESS) {
            QXLOG(kLogError, "[m_CacheUpdateMutex] QXInitMutex Failed, retVal 0x%x", QX_ERR_MUTEX_INIT_FAILED);
            return QX_ERR_MUTEX_INIT_FAILED;
        }
        gQXSystemIT.mutexesReady = true;
    }
    firstInit();
    uint8_t params[kLibParamsSize];
    CopyLibParams(params);
    params[0] = gQXDebugIT.level;
    params[1] = static_cast<uint8_t>((params[1] & ~1u) | (gQXDebugIT.append == 0 ? 1u : 0u));
    StoreLibParams(params);
    uint32_t rval = OSSpecificInitialize();
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "OSSpecificInitialize failed, retVal=0x%x", rval);
        return rval;
    }
    rval = DiscoverCtrl(list);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "DiscoveryCtrl failed, retVal=0x%x", rval);
        return rval;
    }
    gQXSystemIT.initialised = 1;
    gExitLib = 0;
    PrintVersions();
    CAenRegistration_Reset();
    // The controllers that failed at discovery are not registered: nothing more goes to them.
    uint8_t registered[kCtrlListSize];
    FillCtrlList(registered, true);
    uint16_t count = rd16(registered, 0);
    uint32_t answer = QX_SUCCESS;
    if (count == 0) {
        QXLOG(kLogInfo, "Skipping Internal AEN reg, pCtrlList->count=0x%x", count);
    } else {
        rval = InternalRegisterForAEN(registered);
        if (rval != QX_SUCCESS) {
            // Once more: a read the driver failed once does not cost the adapters their events.
            QXLOG(kLogError, "Internal AEN registration failed, rval=0x%x; registering once more", rval);
            rval = InternalRegisterForAEN(registered);
        }
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "Failed to internally register for AEN! rval=0x%x. Internal cache may not be updated!!",
                  rval);
            answer = rval;
        }
    }
    MAX_U32_SEQUENCE_SPACE = 0x100000000ull;
    MAX_U16_SEQUENCE_SPACE = 0x10000;
    return answer;
}

const char* DiscoveryFailure(uint32_t ctrlId, uint32_t* status) {
    const QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr || ctrl->failedRead == nullptr) return nullptr;
    *status = ctrl->failedStatus;
    return ctrl->failedRead;
}

int32_t ControlDeviceNumber(uint32_t ctrlId, bool* typeUnknown) {
    *typeUnknown = false;
    const QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr || VMWARE_NATIVE_DRV_SUPPORT != 0) return -1;
    // The probe stores the type only once the information answered.
    *typeUnknown = ctrl->adapterType != kAdapterSas3;
    return static_cast<int32_t>(ctrl->m_handle);
}

uint32_t GetPCIInfoFunc(uint32_t ctrlId, uint8_t* buffer, uint32_t length) {
    if (buffer == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    if (length > 256) length = 256;
    uint8_t record[268];
    std::memset(record, 0, sizeof(record));
    if (DriverPassThru(ctrlId, kReqPciInfo, record, sizeof(record), nullptr) == QX_SUCCESS) {
        std::memcpy(buffer, record + 12, length);
        return QX_SUCCESS;
    }
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl != nullptr && ReadConfigSpaceFromTool(ctrl->pciBus, ctrl->pciDevice, ctrl->pciFunction, buffer, length))
        return QX_SUCCESS;
    QXLOG(kLogError, "Getting ConfigSpace From BSF failed");
    return QX_ERR_IOCTL_FAILED;
}

void CleanLibrary() {
    if (gExitLib != 0 || gQXSystemIT.initialised == 0) return;
    gExitLib = 1;
    CAenRegistration_CleanUp(&gAenRegIT);
    if (VMWARE_NATIVE_DRV_SUPPORT != 0) DestroyMgmtHandles();
    if (ghVastaDev >= 0) {
        itPlatform()->closeDevice(ghVastaDev);
        ghVastaDev = -1;
    }
    gQXSystemIT.flags &= static_cast<uint8_t>(~1u);
    CleanCtrls();
    // The monitors are joined; a registration left (its callback still running) may still read the
    // stores, which then stay.
    if (gAenRegIT.m_count == 0) {
        FreeLibraryEvents();
        FreePdCaches();
    }
    DebugCleanUp();
}

uint32_t ExitLib() {
    gQuitAEN = 1;
    gQXExitEnclosureMonitor = 1;
    CleanLibrary();
    gExitLib = 1;
    return QX_SUCCESS;
}

namespace {
// At process end the initialising process cleans up whatever exit left.
__attribute__((destructor)) void _Quarrixit_fini() {
    if (gQXSystemIT.initialised != 0 && gExitLib == 0 && itPlatform()->pid() == gParentPid) CleanLibrary();
}
}  // namespace

}  // namespace qxit

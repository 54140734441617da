// Discovery: both driver roads, the per-adapter set-up (PCI location, IOC facts, mode, attached
// addresses) and the PCI configuration space.
#include "libs/quarrix_ir3/Ir3Discovery.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Monitors.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "libs/quarrix_ir3/Ir3Upload.h"
#include "qxcore/QxMgmtSignature.h"
#include "qxcore/QxPageNeeds.h"

namespace qxir3 {

namespace {

// Size of the conventional PCI configuration space. configSpaceFromTool accepts exactly this many
// bytes from the tool, neither fewer nor a parsed form.
const uint32_t kConfigSpaceSize = 256;
// Room for the tool's bare name on the way into GetConfigUtility and for its full path, with the
// ending zero, on the way out.
const uint32_t kToolPathSize = 256;
// failDiscovery keeps the pointer and not a copy of the text, so a read's name must live as long
// as the controller slots do.
const char kAdapterInfoRead[] = "adapter information read";

// What a caller logs when its tool does not start: InCOS unanswered, the console OS's popen
// failed, the user world's POpen failed.
struct ToolStartLines {
    const char* noInCos;
    const char* popenFailed;
    // A string and not a pointer because the callers put this line together at run time from a
    // tool path; the other two lines are literals.
    std::string pOpenFailed;
};

// Starts a tool with its words: in the console OS through popen, else through the user world's
// POpen; false, with the caller's line logged, when it does not start.
bool startTool(const std::vector<std::string>& words, const ToolStartLines& lines, int* fd, int* child) {
    // The answer does double duty: it tells pOpen which way to start the tool, and it picks the
    // line logged if that start fails.
    int inCos = 0;
    if (itPlatform()->inCos(&inCos) != 0) {
        QXDebugLog("%s", lines.noInCos);
        return false;
    }
    if (itPlatform()->pOpen(words, inCos != 0, fd, child) == 0) return true;
    QXDebugLog("%s", inCos != 0 ? lines.popenFailed : lines.pOpenFailed.c_str());
    return false;
}

// At most size bytes of a started tool's output; the number read, or -1.
int readTool(int fd, uint8_t* out, uint32_t size) {
    // A pipe may hand over its data in pieces, so the loop reads on until the buffer is full or
    // the output ends. An error counts as -1 only when nothing has arrived yet: 100 bytes followed
    // by a failing read give 100, and the caller judges whether that is enough.
    uint32_t have = 0;
    while (have < size) {
        int n = itPlatform()->readFd(fd, out + have, size - have);
        if (n < 0 && have == 0) return -1;
        if (n <= 0) break;
        have += static_cast<uint32_t>(n);
    }
    return static_cast<int>(have);
}

// The configuration space as the PCI tool prints it for the controller's bus, device and
// function: its whole 256 bytes, unparsed; false when the tool cannot give them.
bool configSpaceFromTool(const QX_CTRL_S& ctrl, uint8_t* space) {
    // GetConfigUtility looks the bare name up and overwrites it with the full path. It leaves the
    // buffer alone when it returns null, and the fixed path then replaces the bare name, so the
    // tool is never started by a name without its folder.
    char tool[kToolPathSize] = "pci-info";
    if (GetConfigUtility(tool, sizeof(tool)) == nullptr) std::snprintf(tool, sizeof(tool), "%s", itpaths::kPciTool);
    // The tool runs with its words, never through a shell.
    const std::vector<std::string> words = {tool,
                                            "-b",
                                            std::to_string(ctrl.pciBus),
                                            "-s",
                                            std::to_string(ctrl.pciDevice),
                                            "-f",
                                            std::to_string(ctrl.pciFunction),
                                            "-c"};
    int fd = -1, child = -1;
    const ToolStartLines lines = {"GetConfigSpaceFromBSF: VmkuserCompat_InCOS failed!",
                                  "GetConfigSpaceFromBSF: popen call failed\n",
                                  std::string("Failed to execute ") + itpaths::kPciTool + "\n"};
    if (!startTool(words, lines, &fd, &child)) return false;
    std::memset(space, 0, kConfigSpaceSize);
    const int n = readTool(fd, space, kConfigSpaceSize);
    // The child is closed before the output is judged, so that no path leaves it open. A bad exit
    // status is only logged; the number of bytes read decides the result.
    const int status = itPlatform()->pClose(fd, child);
    if (status != 0) QXDebugLog("GetConfigSpaceFromBSF: Failed to close %s (%d)\n", tool, status);
    // A short output is no configuration space.
    if (n != static_cast<int>(kConfigSpaceSize)) {
        QXDebugLog("GetConfigSpaceFromBSF: Failed to read from %s", tool);
        return false;
    }
    return true;
}

// Page buffers come from calloc, so a unique_ptr has to release them with free and not with its
// default delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

using qxcore::CallbackTable;
using qxcore::kCallbackCount;
using qxcore::Signature;

// A controller the driver showed whose discovery read failed twice keeps its place, failed.
void failDiscovery(QX_CTRL_S* ctrl, const char* read, uint32_t status) {
    // A non-null failedRead is the mark of a failed slot: DiscoverCtrl passes over such a slot
    // when it sets the controllers up.
    ctrl->failedRead = read;
    ctrl->failedStatus = status;
    QXDebugLog("DiscoverCtrl: the %s of pCtrl %d failed with 0x%x; the controller keeps its place\n", read,
               ctrl->ctrlId & 0xFFFF, status);
}

// The IOC information of a management handle, asked once more when the driver fails it; the
// driver's result. Each failure is logged as the scan (first) or the set-up logs it.
int invokeIocInfo(uint32_t handle, uint8_t* info, bool scan) {
    return qxcore::AskOnceMore(
        [&]() {
            // Cleared inside the request and not once before it, so the second attempt does not
            // start with bytes the first one left behind.
            std::memset(info, 0, kIocInfoRecord);
            return itPlatform()->mgmtInvoke(handle, kCbIocInfo, info);
        },
        [&](int rc) {
            if (scan)
                QXDebugLog("vmwareNativeDriverDiscovery : vmk_MgmtUserCallbackInvoke failed, rc = %d\n", rc);
            else
                QXDebugLog("DiscoverCtrl: Invoke failed rc : %d\n", rc);
        });
}

// Whether a request's result is the driver failing an adapter it has, rather than answering that
// the port has none.
bool adapterFailed(uint32_t rval) {
    // LastDriverError takes no argument that names a request, so this test belongs directly after
    // the request it judges, before another driver call is made.
    return rval == QX_ERR_IOCTL_FAILED && qxcore::DriverFailedItsAdapter(LastDriverError());
}

// The control device's IOC information, asked once more when the driver fails it for an adapter
// it has.
uint32_t controlIocInfo(uint32_t ctrlId, uint8_t* payload80) {
    // This payload is the IOC information without the 12-byte header of the management record: the
    // adapter type is at offset 0 here and at offset 12 there.
    uint32_t rval = GetIocInfo(ctrlId, payload80);
    if (adapterFailed(rval)) {
        QXDebugLog("DiscoverCtrl: GetAdapterInfo failed rval 0x%x; asking once more\n", rval);
        rval = GetIocInfo(ctrlId, payload80);
    }
    return rval;
}

// Builds a record for the next free slot. The id carries the present controller count in its low
// part, so with two controllers listed the new one gets kLibraryTag | 2. The record has to be
// added before another is made, or both would carry the same id.
bool newRecord(uint32_t iocNumber, QX_CTRL_S* record) {
    ClearCtrl(record);
    record->iocNumber = iocNumber;
    record->ctrlId = kLibraryTag | GetCtrlCount();
    uint32_t rval = QXInitMutex(&record->ctrlMutex);
    if (rval != QX_SUCCESS) {
        QXDebugLog("DiscoverCtrl: InitMutex Failed Return Value 0x%x!! \n", rval);
        return false;
    }
    record->mutexReady = true;
    return true;
}

// Expects the whole management record, header included; the 80-byte payload of the control device
// would put every offset 12 bytes out.
void logIocInfo(const uint8_t* info) {
    QXDebugLog("hdr_ioc num = %x, hdr_port num = %x, hdr_max data size = %x\n", rd32(info, 0), rd32(info, 4),
               rd32(info, 8));
    QXDebugLog("Adapter_typ = %x\n port_num = %x\n pci_id = %x\n", rd32(info, 12), rd32(info, 16), rd32(info, 20));
    uint32_t pci = rd32(info, 84);
    QXDebugLog("The kernel has provided back pciinfo such as \n pci_bus %x device %x function %x, segment Id %x\n",
               (pci >> 8) & 0xFF, pci & 0x1F, (pci >> 5) & 7, rd32(info, 88));
}

// PCI location, IOC facts, the mode, the attached addresses of one slot.
uint32_t setUpController(QX_CTRL_S* ctrl) {
    uint8_t info[kIocInfoRecord];
    std::memset(info, 0, sizeof(info));
    uint32_t rval;
    bool driverFailed;
    // Both roads fill the same buffer layout. The management call gives the whole record, while
    // the control device gives only the payload, which is placed behind the 12 header bytes so
    // that offsets 12 and 84 below hold for either.
    if (VMWARE_NATIVE_DRV_SUPPORT != 0) {
        QXDebugLog("DiscoverCtrl: Adapter Info \n");
        int slot = SlotOf(ctrl->ctrlId);
        // A controller without a slot has no management handle, and handle 0 stands in so that
        // mgmtHandle is not indexed with a negative number.
        rval = invokeIocInfo(slot >= 0 ? mgmtHandle[slot] : 0, info, false) == 0 ? QX_SUCCESS : QX_ERR_IOCTL_FAILED;
        driverFailed = rval != QX_SUCCESS;
    } else {
        rval = controlIocInfo(ctrl->ctrlId, info + 12);
        driverFailed = adapterFailed(rval);
    }
    // Without its location the adapter is not set up: it fails at its place.
    if (driverFailed) {
        QXDebugLog("DiscoverCtrl: GetAdapterInfo failed rval 0x%x; pCtrl %d\n", rval, ctrl->ctrlId & 0xFFFF);
        failDiscovery(ctrl, kAdapterInfoRead, rval);
        // Success here means that discovery may go on: the failure is recorded in the slot, and an
        // error result would make DiscoverCtrl give up on the controllers after it.
        return QX_SUCCESS;
    }
    if (rval != QX_SUCCESS || rd32(info, 12) != kAdapterIr3) {
        QXDebugLog("DiscoverCtrl: GetAdapterInfo failed rval 0x%x; pCtrl %d\n", rval, ctrl->ctrlId & 0xFFFF);
    } else {
        // The location is packed into one word: device in bits 0 to 4, function in bits 5 to 7,
        // bus in bits 8 to 15. For example 0x341 is bus 3, device 1, function 2.
        // configSpaceFromTool later passes these three numbers to the PCI tool.
        uint32_t pci = rd32(info, 84);
        ctrl->pciDevice = static_cast<uint8_t>(pci & 0x1F);
        ctrl->pciFunction = static_cast<uint8_t>((pci >> 5) & 7);
        ctrl->pciBus = static_cast<uint8_t>((pci >> 8) & 0xFF);
    }
    // GetIOCPage6 tests the capability bits in this reply later on, so it starts from zeros and
    // not from old content.
    std::memset(ctrl->m_iocFactsReply, 0, sizeof(ctrl->m_iocFactsReply));
    rval = GetIOCFacts(ctrl->ctrlId, ctrl->m_iocFactsReply);
    // A failed allocation is not asked again; other failures get one more attempt.
    if (rval != QX_SUCCESS && rval != QX_ERR_MEMORY_ALLOC_FAILED) {
        QXDebugLog("DiscoverCtrl: GetIOCFacts failed rval 0x%x; asking once more\n", rval);
        rval = GetIOCFacts(ctrl->ctrlId, ctrl->m_iocFactsReply);
    }
    if (rval != QX_SUCCESS) {
        QXDebugLog("DiscoverCtrl: GetIOCFacts failed rval 0x%x; pCtrl %d\n", rval, ctrl->ctrlId & 0xFFFF);
        // Without the facts the mode cannot be told, so the steps below are left out for this
        // controller, and discovery goes on with the next one.
        return QX_SUCCESS;
    }
    QXDebugLog("DiscoverCtrl: pCtrl->iocState 0x%x\n", ctrl->iocState);
    // Only firmware that reports the integrated RAID capability is asked for IOC page 6; for the
    // others the limits are zero and the mode is IT without a read.
    if ((rd32(ctrl->m_iocFactsReply, 28) & kIntegratedRaid) != 0) {
        uint8_t* page = static_cast<uint8_t*>(std::calloc(1, 60));
        if (page == nullptr) {
            QXDebugLog("DiscoverCtrl: Memory alloc failed\n");
            return QX_ERR_MEMORY_ALLOC_FAILED;
        }
        rval = GetIOCPage6(ctrl->ctrlId, &page);
        if (rval != QX_SUCCESS) {
            QXDebugLog("DiscoverCtrl: GetIOCPage6 failed rval 0x%x; pCtrl %d\n", rval, ctrl->ctrlId & 0xFFFF);
            // With a zeroed page the code below arrives at no volumes and so at IT mode. Keeping
            // the status makes GetIOCPage6 answer later callers with the same failure, so that
            // they cannot get a page that contradicts this mode.
            std::memset(page, 0, 60);
            ctrl->ioc6Status = rval;
        }
        ctrl->raidCapabilities = rd32(page, 4);
        ctrl->maxPhysDisks = page[21];
        ctrl->maxVolumes = page[22];
        // The capability bit alone does not make an IR controller: a page that allows 2 volumes
        // gives IR, one that allows 0 gives IT.
        ctrl->mode = ctrl->maxVolumes >= 1 ? kModeIr : kModeIt;
        std::free(page);
    } else {
        QXDebugLog("DiscoverCtrl: I am an IT controller\n");
        ctrl->raidCapabilities = 0;
        ctrl->maxPhysDisks = 0;
        ctrl->maxVolumes = 0;
        ctrl->mode = kModeIt;
    }
    QXDebugLog("DiscoverCtrl: pCtrl->m_iocFactsReply.ProductID = 0x%8x\n", rd16(ctrl->m_iocFactsReply, 26));
    // None of the calls from here on decides the outcome: set-up reports success whatever they
    // come to, and the controller stays in the list.
    UpdateCtrlCache(ctrl->ctrlId);
    GetSASPhyConnectionOfCtrl(ctrl->ctrlId);
    GetPackageVersion(ctrl->ctrlId, ctrl->packageVersion, sizeof(ctrl->packageVersion));
    TakeMonitorSnapshots(ctrl->ctrlId);
    return QX_SUCCESS;
}

}  // namespace

// Depends on the IOC facts stored in the slot, so GetIOCFacts must have filled them first; with
// zeroed facts the answer is QX_ERR_INVALID_CONFIG_PAGE and the driver is not asked. The caller
// brings a buffer of 60 bytes and passes the address of its pointer.
uint32_t GetIOCPage6(uint32_t ctrlId, uint8_t** page) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXDebugLog("GetIOCPage6: pCtrl is NULL, ctrlId %d\n", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    if ((rd32(ctrl->m_iocFactsReply, 28) & kIntegratedRaid) == 0) return QX_ERR_INVALID_CONFIG_PAGE;
    // The page discovery could not read stays unread: the mode it gave holds.
    if (ctrl->ioc6Status != QX_SUCCESS) return ctrl->ioc6Status;
    return ReadPage(ctrlId, kPageIoc, 0, 6, 0, page, 60, nullptr, qxcore::kIr3DiscoveryIocPage6);
}

// Tries each possible driver instance through the management interface and makes a controller of
// each one that opens. Where the platform has no such interface it reports success with the
// support flag untouched, which sends DiscoverCtrl down the control device road.
uint32_t vmwareNativeDriverDiscovery() {
    QXDebugLog("vmwareNativeDriverDiscovery: Entry");
    ItPlatform* platform = itPlatform();
    if (!platform->hasManagement()) return QX_SUCCESS;
    // Static because the signature carries its address and the handles opened here stay in use
    // after this function returns. All instances share the one table.
    static CallbackTable table;
    for (uint32_t n = 0; n < kMgmtScanInstances; ++n) {
        Signature sig;
        std::memset(&sig, 0, sizeof(sig));
        // The instance number goes into bits 16 to 23 of the version, so instance 3 adds 0x30000
        // to the base.
        sig.version = kSignatureBase | ((n & 0xFF) << 16);
        platform->nameFormat(sig.name, kInterfaceName, n);
        platform->nameInitialize(sig.vendor, kVendorName);
        sig.callbackCount = kCallbackCount;
        sig.callbacks = addressOf(table.bytes);
        uint32_t handle = 0;
        // A missing instance does not end the scan, so instance and slot numbers can differ: if
        // only instances 0 and 2 answer, they take slots 0 and 1 with iocNumber 0 and 2.
        if (platform->mgmtInit(&sig, &handle) != 0) continue;
        QXDebugLog("nativeDriverDiscovery: Adapter with minor version %d rc %d\n", n, 0);
        int rc = platform->mgmtBegin(handle);
        if (rc != 0) {
            QXDebugLog("vmwareNativeDriverDiscovery: vmk_MgmtUserBegin failed rc = %d\n", rc);
            continue;
        }
        QXDebugLog("vmwareNativeDriverDiscovery: vmk_MgmtUserInit sucessfull");
        // Set before the information is read: one adapter that opens is enough to settle the road,
        // even if its information then fails.
        VMWARE_NATIVE_DRV_SUPPORT = 1;
        uint8_t info[kIocInfoRecord];
        // An adapter whose information fails twice keeps its place: the ones after it keep theirs.
        const bool failed = invokeIocInfo(handle, info, true) != 0;
        if (!failed) {
            QXDebugLog("vmwareNativeDriverDiscovery: vmk_MgmtUserCallbackInvoke sucessfull");
            logIocInfo(info);
        }
        // Taken before AddCtrl, this count is the index of the slot the record is about to get.
        // The limit check below also keeps the write to mgmtHandle within its bounds.
        uint32_t count = GetCtrlCount();
        if (count >= QX_MAX_CONTROLLERS) {
            QXDebugLog("vmwareNativeDriverDiscovery: controller count has reached QX_MAX_CONTROLLERS");
            break;
        }
        QX_CTRL_S record;
        if (!newRecord(n, &record)) return QX_ERR_MUTEX_INIT_FAILED;
        // setUpController finds the handle again by the controller's slot, so handle and record
        // must go in under the same index.
        mgmtHandle[count] = handle;
        QXDebugLog("vmwareNativeDriverDiscovery: %d \n", handle);
        if (failed) {
            failDiscovery(&record, kAdapterInfoRead, QX_ERR_IOCTL_FAILED);
        } else {
            record.adapterType = static_cast<uint8_t>(rd32(info, 12));
            QXDebugLog("vmwareNativeDriverDiscovery: AdapterType is %d \n", record.adapterType);
            record.portNum = rd32(info, 16);
            record.driverIocNumber = rd32(info, 0);
        }
        QXDebugLog("vmwareNativeDriverDiscovery: GetPortNo = %d, id = 0x%X, handle = 0x%x\n", record.portNum,
                   record.ctrlId, handle);
        AddCtrl(record);
    }
    QXDebugLog("vmwareNativeDriverDiscovery: EXIT");
    return QX_SUCCESS;
}

// Probes the IOC numbers through the control device. Without an open device there is nothing to
// probe, which is no error: the controller list just stays empty.
uint32_t OSSpecificDiscoverCtrl() {
    if (ghVastaDev < 0) return QX_SUCCESS;
    for (uint32_t n = 0; n < kControlScanIocs; ++n) {
        if (GetCtrlCount() >= QX_MAX_CONTROLLERS) {
            QXDebugLog("OSSpecificDiscoverCtrl: controller count has reached QX_MAX_CONTROLLERS");
            break;
        }
        QX_CTRL_S record;
        if (!newRecord(n, &record)) return QX_ERR_MUTEX_INIT_FAILED;
        uint32_t id = record.ctrlId;
        // The request names its controller by id, so the record has to be in the list before the
        // adapter is known to exist; a port that turns out to have none is taken out again below.
        // From here on the listed entry counts, not the local record.
        AddCtrl(record);
        uint8_t info[80];
        uint32_t rval = controlIocInfo(id, info);
        QX_CTRL_S* ctrl = GetCtrl(id);
        // Tested before the removal below, because the driver failing an adapter it has and a port
        // without an adapter both arrive as errors. The first keeps its slot, marked failed; the
        // second loses it.
        if (adapterFailed(rval)) {
            failDiscovery(ctrl, kAdapterInfoRead, rval);
            continue;
        }
        if (rval == QX_SUCCESS) ctrl->adapterType = static_cast<uint8_t>(rd32(info, 0));
        QXDebugLog("OSSpecificDiscoverCtrl: AdapterType is %d \n", rval == QX_SUCCESS ? rd32(info, 0) : 0);
        if (rval != QX_SUCCESS || ctrl->adapterType != kAdapterIr3) {
            RemoveCtrl(id);
            QXDebugLog("OSSpecificDiscoverCtrl: GetAdapterInfo failed for scsi port %d. rval 0x%x\n", n, rval);
            continue;
        }
        uint32_t host = 0;
        // The host number is an extra: when it is not found, portNum keeps its value and the
        // controller stays.
        if (qx_proc_get_host_no(id, &host) == QX_SUCCESS) ctrl->portNum = host;
        QXDebugLog("OSSpecificDiscoverCtrl: GetPortNo = %d, id = 0x%X, handle = %d\n", ctrl->portNum, id, n);
    }
    QXDebugLog("OSSpecificDiscoverCtrl: Controller count = %d\n", GetCtrlCount());
    return QX_SUCCESS;
}

// Runs discovery in order: the management road, the control device only if that road opened no
// adapter, then the set-up of each slot and the list. The list is cleared first, so that a caller
// who gets an error finds it empty.
uint32_t DiscoverCtrl(uint8_t* list) {
    std::memset(list, 0, kCtrlListSize);
    QXDebugLog("DiscoverCtrl: Entry \n");
    uint32_t rval = vmwareNativeDriverDiscovery();
    // Logged but not returned: the management scan fails only after an adapter has opened, so the
    // flag is already set and the controllers found before the failure are still set up.
    if (rval != QX_SUCCESS) QXDebugLog("nativeDriverDiscovery failed with rval = 0x%x\n", rval);
    QXDebugLog("DiscoverCtrl :NativeDriverDiscovery Flag = %d\n", VMWARE_NATIVE_DRV_SUPPORT);
    if (VMWARE_NATIVE_DRV_SUPPORT == 0) {
        rval = OsSpecificInit();
        if (rval != QX_SUCCESS) {
            QXDebugLog("OSSpecificInit failed with rval = 0x%x\n", rval);
            return rval;
        }
        rval = OSSpecificDiscoverCtrl();
        if (rval != QX_SUCCESS) {
            QXDebugLog("OSSpecificDiscoverCtrl failed with rval = 0x%x\n", rval);
            return rval;
        }
    }
    uint32_t count = GetCtrlCount();
    for (uint32_t i = 0; i < count; ++i) {
        QX_CTRL_S* ctrl = GetCtrlByIndex(i);
        if (ctrl == nullptr || ctrl->failedRead != nullptr) continue;
        rval = setUpController(ctrl);
        // setUpController returns an error only when memory runs out. The list is not filled in
        // that case, although the slots stay in place.
        if (rval != QX_SUCCESS) return rval;
    }
    FillCtrlList(list);
    QXDebugLog("DiscoverCtrl: Exit\n");
    return QX_SUCCESS;
}

// Collects the distinct SAS addresses attached to the controller's phys and counts the phys that
// are not disabled. While the loop runs, phyCount is the length of the address list; only at the
// end does it take its final meaning.
uint32_t GetSASPhyConnectionOfCtrl(uint32_t ctrlId) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    ctrl->phyCount = 0;
    uint8_t* unit = static_cast<uint8_t*>(std::calloc(1, 36));
    if (unit == nullptr) {
        QXDebugLog("GetSASPhyConnection: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t length = 0;
    uint32_t rval =
        ReadPage(ctrlId, kPageExtended, kExtSasIoUnit, 0, 0, &unit, 36, &length, qxcore::kIr3DiscoverySasIoUnitPage0);
    // Ownership is taken after the read and not before, because ReadPage gets the address of the
    // pointer; from here each return frees the page.
    Buffer unitPage(unit);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetSASPhyConnection: GetSasIOUnitPage0 failed\n");
        return rval;
    }
    uint32_t phys = unit[12];
    uint32_t usable = phys;
    for (uint32_t p = 0; p < phys; ++p) {
        // Phy records are 20 bytes long and start at offset 16: phy 3 begins at 76 and needs a
        // page of at least 96 bytes. The phy count comes from the page itself, so it is held
        // against the length really read.
        size_t at = 16 + 20u * p;
        if (at + 20 > length) break;  // the page ends before the phy's record
        bool disabled = (unit[at + 2] & 0x08) != 0;
        // A disabled phy leaves the count; an enabled one that is passed over by the next test
        // still counts as usable.
        if (disabled) --usable;
        if (disabled || (rd32(unit, at + 4) & 0x70) == 0) continue;
        uint8_t* phy = static_cast<uint8_t*>(std::calloc(1, 32));
        uint8_t* device = static_cast<uint8_t*>(std::calloc(1, 56));
        if (phy == nullptr || device == nullptr) {
            std::free(phy);
            std::free(device);
            QXDebugLog("GetSASPhyConnection: Memory alloc failed\n");
            return QX_ERR_MEMORY_ALLOC_FAILED;
        }
        rval = ReadPage(ctrlId, kPageExtended, kExtSasPhy, 0, p, &phy, 32, nullptr, qxcore::kIr3DiscoverySasPhyPage0);
        // The second read depends on the first: the 16-bit handle at offset 12 of the phy page
        // forms the low half of the device page's address, so handle 0x0009 gives 0x20000009.
        if (rval == QX_SUCCESS)
            rval = ReadPage(ctrlId, kPageExtended, kExtSasDevice, 0, 0x20000000u | rd16(phy, 12), &device, 56, nullptr,
                            qxcore::kIr3DiscoverySasDevicePage0);
        if (rval == QX_SUCCESS) {
            uint64_t address = rd64(device, 12);
            bool known = false;
            // Several phys can lead to the same device, as in a wide port. Four phys to one
            // expander store one address, while the final count still says 4.
            for (uint32_t k = 0; k < ctrl->phyCount; ++k) known = known || ctrl->phySasAddress[k] == address;
            if (!known && ctrl->phyCount < kMaxPhys) ctrl->phySasAddress[ctrl->phyCount++] = address;
        }
        std::free(phy);
        std::free(device);
    }
    // The count is the usable phys; the list holds the distinct attached addresses.
    ctrl->phyCount = static_cast<uint8_t>(usable < kMaxPhys ? usable : kMaxPhys);
    return rval;
}

// Asks the driver first and the system's PCI tool second. The output is written only on success,
// and a request for more than 256 bytes is cut to 256, leaving the rest of the caller's buffer as
// it was.
uint32_t GetConfigSpaceFromBSF(uint32_t ctrlId, uint8_t* out, uint32_t length) {
    if (out == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    uint8_t space[kConfigSpaceSize];
    std::memset(space, 0, sizeof(space));
    if (length > sizeof(space)) length = sizeof(space);
    // The driver is given a full-size local buffer whatever length the caller asked for, so a
    // short request cannot be overrun.
    if (DriverPassThru(ctrlId, PciConfigCall(), space, sizeof(space), nullptr) == QX_SUCCESS) {
        std::memcpy(out, space, length);
        QXDebugLog("GetPCIInfoFunc: Obtained pPciConfigSpace successfuly \n");
        return QX_SUCCESS;
    }
    QXDebugLog("GetPCIInfoFunc: PCI_CONFIG_SPACE Page is not supported by driver \n");
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    // The tool finds the device by the bus, device and function in the slot, so this way works
    // only after set-up has stored them.
    if (!configSpaceFromTool(*ctrl, space)) {
        QXDebugLog("GetPCIInfoFunc: Getting ConfigSpace From BSF failed \n");
        return QX_ERR_IOCTL_FAILED;
    }
    std::memcpy(out, space, length);
    return QX_SUCCESS;
}

// Replaces a tool's bare name in the caller's buffer with the full path that the which tool
// reports. The buffer is changed only on success; on null it still holds the name.
const char* GetConfigUtility(char* name, uint32_t size) {
    // The name must end within the buffer before it is copied as a string, and a size of at least
    // 2 leaves one byte to read besides the ending zero.
    if (name == nullptr || size < 2 || std::memchr(name, '\0', size) == nullptr) return nullptr;
    const std::string tool = name;
    int fd = -1, child = -1;
    const ToolStartLines lines = {"GetConfigUtility: VmkuserCompat_InCOS failed!",
                                  "GetConfigUtility: popen call failed\n",
                                  std::string("GetConfigUtility: Failed to execute ") + itpaths::kWhichTool + "\n"};
    if (!startTool({itpaths::kWhichTool, tool}, lines, &fd, &child)) return nullptr;
    // Reading one byte less than the buffer's size guarantees that the path fits back with its
    // zero: a buffer of 256 takes at most 255 characters.
    std::vector<uint8_t> text(size - 1, 0);
    const int n = readTool(fd, text.data(), size - 1);
    // Closed before the checks below, so that each early return leaves no child behind.
    const int status = itPlatform()->pClose(fd, child);
    if (n < 0) {
        QXDebugLog("GetConfigUtility: Failed to read from %s", itpaths::kWhichTool);
        return nullptr;
    }
    if (status != 0) {
        QXDebugLog("GetConfigUtility: Failed to close %s (%d)\n", itpaths::kWhichTool, status);
        return nullptr;
    }
    std::string path(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(n));
    if (!path.empty() && path.back() == '\n') path.pop_back();
    if (path.empty()) return nullptr;
    // The search path of the environment could name any program; only the system's own is run.
    if (!itpaths::isToolPath(path, tool)) {
        QXDebugLog("GetConfigUtility: %s is not in a system folder\n", path.c_str());
        return nullptr;
    }
    std::memcpy(name, path.c_str(), path.size() + 1);
    return name;
}

// Fills 72 bytes of the packet's data: the bus as 32 bits at offset 0, device and function at 4
// and 5, the interrupt line from configuration offset 60 at 6, and the first 64 configuration
// bytes from offset 8. Nothing is written until the configuration space has been read, so a
// failure leaves the record unchanged.
uint32_t GetPCIInfo(QxLibCmdParam* packet) {
    uint8_t* record = static_cast<uint8_t*>(packetData(packet));
    QX_CTRL_S* ctrl = GetCtrl(packet->ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    uint8_t space[256];
    uint32_t rval = GetConfigSpaceFromBSF(packet->ctrlId, space, sizeof(space));
    if (rval != QX_SUCCESS) return rval;
    wr32(record, 0, ctrl->pciBus);
    record[4] = ctrl->pciDevice;
    record[5] = ctrl->pciFunction;
    record[6] = space[60];
    std::memcpy(record + 8, space, 64);
    return QX_SUCCESS;
}

// Finds the SCSI host number of a controller: each file in the folder is named after a host, and
// its text tells which IOC it belongs to. *host is written only when a file matches.
uint32_t qx_proc_get_host_no(uint32_t ctrlId, uint32_t* host) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    std::vector<std::string> names;
    if (!itPlatform()->listDir(itpaths::kProcScsiFolder, &names)) {
        QXDebugLog("qx_proc_add_new_ld: scandir failed, errno %d\n", errno);
        return QX_ERR_INVALID_PARAMETER;
    }
    if (names.empty()) return QX_ERR_INVALID_PARAMETER;
    for (const std::string& name : names) {
        char path[512];
        std::snprintf(path, sizeof(path), "%s/%s", itpaths::kProcScsiFolder, name.c_str());
        QXDebugLog("qx_proc_get_host_no: path %s\n", path);
        // One byte more than is read, for the ending zero that the string searches need.
        char text[257];
        int n = itPlatform()->readFile(path, text, 256);
        if (n < 0) continue;
        text[n] = '\0';
        QXDebugLog("qx_proc_get_host_no: contents file %s\n", text);
        if (std::strstr(text, "ioc") == nullptr || std::strstr(text, "QENSAS") == nullptr) {
            QXDebugLog("qx_proc_get_host_no: strstr failed");
            continue;
        }
        // The number is taken from the fourth character on, so a text starting with "ioc2" gives
        // 2. The search above has made sure that the text is longer than three characters.
        uint32_t ioc = static_cast<uint32_t>(std::strtoul(text + 3, nullptr, 10));
        QXDebugLog("qx_proc_get_host_no: ctrlId = 0x%X, id = %d, handle = %d\n", ctrlId, ioc, ctrl->iocNumber);
        // Compared with the IOC number the scan gave the record, not with its slot, since the two
        // differ when a number in between has no adapter.
        if (ioc != ctrl->iocNumber) {
            QXDebugLog("qx_proc_get_host_no: pCtrl->m_handle match failed");
            continue;
        }
        *host = static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 10));
        QXDebugLog("qx_proc_get_host_no: hostno %d\n", *host);
        return QX_SUCCESS;
    }
    return QX_ERR_OS_FILE_FAILED;
}

}  // namespace qxir3

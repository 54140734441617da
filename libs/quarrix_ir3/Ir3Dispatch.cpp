// ProcessLibCommandIR3: the initialisation gate, the controller checks, the controller mutex
// around a command, the table's size and pointer checks, the handler, the log lines.
#include "libs/quarrix_ir3/Ir3Dispatch.h"

#include <exception>

#include "libs/quarrix_ir3/Ir3AddConfig.h"
#include "libs/quarrix_ir3/Ir3AfterImport.h"
#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Dcmd.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Discovery.h"
#include "libs/quarrix_ir3/Ir3DriveChecks.h"
#include "libs/quarrix_ir3/Ir3Enclosure.h"
#include "libs/quarrix_ir3/Ir3EventLog.h"
#include "libs/quarrix_ir3/Ir3EventThreads.h"
#include "libs/quarrix_ir3/Ir3Flash.h"
#include "libs/quarrix_ir3/Ir3Foreign.h"
#include "libs/quarrix_ir3/Ir3Init.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3OsMapping.h"
#include "libs/quarrix_ir3/Ir3Partitions.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3RaidConfig.h"
#include "libs/quarrix_ir3/Ir3Recon.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3Smp.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Topology.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "quarrix_ir3/QuarrixIr3.h"
#include "qxcore/QxPages.h"
#include "qxcore/QxTransport.h"

namespace qxir3 {

namespace {

// Routes one command packet to the handler listed for its type and number. ProcessLibCommandIR3
// builds the system records, then dispatch refuses packets that come before initialisation or name
// an unknown controller. System commands run without a controller lock; the rest go through
// controllerCommand, which holds that controller's mutex from the type check until the handler has
// returned. Both paths find their row with findIr3Command and let runRow test the packet before
// the handler sees it. The small functions at the end answer a caller's questions about discovery,
// pages and change gating without a packet.
uint32_t LocateEnclosure(QxLibCmdParam*) {
    QXDebugLog("Locate Encl: Command not supported\n");
    return QX_ERR_INVALID_CMD;
}

// Turns an entry of the .def list into one table row: the name becomes a string for display and
// the handler's address is taken. It is undefined after the list, so the short-lived macro cannot
// leak into later code.
#define QX_IR3_COMMAND(type, cmd, name, minSize, nullCheck, handler) {type, cmd, #name, minSize, nullCheck, &handler},
const Ir3CommandRow kCommands[] = {
#include "libs/quarrix_ir3/Ir3Commands.def"
};
#undef QX_IR3_COMMAND

// Indexed directly by cmdType, so the order must follow the type values, with an entry for every
// value up to kEnclType. The null at index 5 marks a type number that has no commands.
const char* const kTypeNames[] = {"QX_SYSTEM_CMD_TYPE",   "QX_CTRL_CMD_TYPE",   "QX_PD_CMD_TYPE",
                                  "QX_LD_CMD_TYPE",       "QX_CONFIG_CMD_TYPE", nullptr,
                                  "QX_PASSTHRU_CMD_TYPE", "QX_EVENT_CMD_TYPE",  "QX_ENCL_CMD_TYPE"};

// The range test must stay first: it keeps the array from being read past its end for a large type
// byte.
bool knownType(uint8_t type) { return type <= kEnclType && kTypeNames[type] != nullptr; }

// Reads kTypeNames without a check, so callers must have passed knownType or hold a system packet.
void logDefaultHit(const QxLibCmdParam* p) {
    if (p->cmdType == kEnclType)
        QXDebugLog("ProcessLibCommandIR3->QX_ENCL_CMD_TYPE: default hit!! cmdType 0x%X, cmd 0x%X\n", p->cmdType,
                   p->cmd);
    else
        QXDebugLog("ProcessLibCommandIR3->%s: default hit!! cmd 0x%X\n", kTypeNames[p->cmdType], p->cmd);
}

// PD commands an IT-mode controller serves.
bool servedInItMode(uint8_t cmd) { return cmd == 0 || cmd == 8 || cmd == 9 || cmd == 20; }

// The row's size and pointer checks, then its handler.
uint32_t runRow(const Ir3CommandRow* row, QxLibCmdParam* packet) {
    // The position of the pointer test decides which error wins. With a null pointer and dataSize
    // 0 against minSize 516, nullCheck 2 answers the pointer error and nullCheck 1 the size error.
    // With nullCheck 0 a null pointer reaches the handler, and minSize 0 accepts any size.
    if (row->nullCheck == 2 && packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    if (row->minSize != 0 && packet->dataSize < row->minSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (row->nullCheck == 1 && packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    return row->handler(packet);
}

void logExit(const QxLibCmdParam* p, uint32_t rval) {
    QXDebugLog("ProcessLibCommandIR3 Exit: cmdType = 0x%X, cmd = 0x%X, retVal = 0x%X", p->cmdType, p->cmd, rval);
}

uint32_t systemCommand(QxLibCmdParam* packet) {
    const Ir3CommandRow* row = findIr3Command(kSystemType, packet->cmd);
    if (row == nullptr) {
        logDefaultHit(packet);
        return QX_ERR_INVALID_CMD;
    }
    uint32_t rval = runRow(row, packet);
    // Command 9 runs like the others, but its result is left out of the log.
    if (packet->cmd != 9) logExit(packet, rval);
    return rval;
}

uint32_t controllerCommand(QxLibCmdParam* packet) {
    // Volume and configuration commands are refused on an IT-mode controller before its record or
    // mutex is touched.
    if ((packet->cmdType == kLdType || packet->cmdType == kConfigType) && IsCtrlIT(packet->ctrlId))
        return QX_ERR_NOT_SUPPORTED_BY_CTRL;
    QX_CTRL_S* ctrl = GetCtrl(packet->ctrlId);
    if (ctrl == nullptr) return QX_ERR_LIB_NOT_INITIALIZED;
    // A read that failed during discovery blocks the controller: its stored status answers every
    // command that gets this far, and no handler runs.
    if (ctrl->failedRead != nullptr) {
        QXDebugLog("ProcessLibCommandIR3: the %s failed at discovery: 0x%x\n", ctrl->failedRead, ctrl->failedStatus);
        return ctrl->failedStatus;
    }
    QXDebugLog("ProcessLibCommandIR3: pCtrl->iocState 0x%x\n", ctrl->iocState);
    QXDebugLog("ProcessLibCommandIR3: Trying to get ctrl Mutex\n");
    uint32_t rval = QXAcquireMutex(&ctrl->ctrlMutex);
    if (rval != QX_SUCCESS) {
        QXDebugLog("ProcessLibCommandIR3: QXAcquireMutex Failed %d\n", rval);
        // The mutex call's own status goes to the log; the caller gets one fixed code for any
        // acquire failure.
        return QX_ERR_MUTEX_ACQUIRE_FAILED;
    }
    QXDebugLog("ProcessLibCommandIR3: Ctrl Mutex Acquired\n");
    // Released on every path out, an escaping exception included.
    struct Release {
        QX_CTRL_S* ctrl;
        // While set, a failed release is logged. The release status is never returned, so it
        // cannot change the command's answer.
        bool logFailure;
        ~Release() {
            uint32_t r = QXReleaseMutex(&ctrl->ctrlMutex);
            if (r != QX_SUCCESS && logFailure) QXDebugLog("ProcessLibCommandIR3: QXReleaseMutex Failed %d\n", r);
        }
    } release{ctrl, true};
    // Must precede logDefaultHit below, which uses the type as an array index.
    if (!knownType(packet->cmdType)) {
        logExit(packet, QX_ERR_INVALID_CMD);
        return QX_ERR_INVALID_CMD;
    }
    // In IT mode the drive commands outside servedInItMode end here, even when the table has a row
    // for them.
    if (packet->cmdType == kPdType && IsCtrlIT(packet->ctrlId) && !servedInItMode(packet->cmd)) {
        QXDebugLog("ProcessLibCommandIR3->QX_PD_CMD_TYPE: default hit (IT path)!! cmd 0x%X\n", packet->cmd);
        logExit(packet, QX_ERR_INVALID_CMD);
        return QX_ERR_INVALID_CMD;
    }
    // Tested before the table lookup, so commands 32 to 43, both ends included, get their own
    // error instead of the invalid-command answer.
    if (packet->cmdType == kCtrlType && packet->cmd >= kUnsupportedCtrlFirst && packet->cmd <= kUnsupportedCtrlLast) {
        logExit(packet, QX_ERR_CMD_NOT_SUPPORTED);
        return QX_ERR_CMD_NOT_SUPPORTED;
    }
    const Ir3CommandRow* row = findIr3Command(packet->cmdType, packet->cmd);
    if (row == nullptr) {
        logDefaultHit(packet);
        return QX_ERR_INVALID_CMD;
    }
    rval = runRow(row, packet);
    // The enclosure locate returns without an exit line and leaves release failures logged.
    if (row->handler == &LocateEnclosure) return rval;
    // After a handler has returned normally, a failed release stays silent; the earlier exits and
    // an exception still log it.
    release.logFailure = false;
    logExit(packet, rval);
    return rval;
}

uint32_t dispatch(QxLibCmdParam* packet) {
    // Before initialisation only system commands 0 and 4 pass, and they do so without an entry
    // line. All else is refused here, before any controller lookup.
    if (gQXSystemIR.initialised != 0) {
        QXDebugLog("ProcessLibCommandIR3 Entry: cmdType = 0x%X, cmd = 0x%X\n", packet->cmdType, packet->cmd);
    } else if (!(packet->cmdType == kSystemType && (packet->cmd == 0 || packet->cmd == 4))) {
        return QX_ERR_LIB_NOT_INITIALIZED;
    }
    // An id is accepted when either the real or the virtual system knows it.
    if (packet->cmdType != kSystemType && GetCtrlIn(&gQXSystemIR, packet->ctrlId) == nullptr &&
        GetCtrlIn(&gQXSystemVirtIR, packet->ctrlId) == nullptr)
        return QX_ERR_INVALID_CTRL;
    if (packet->cmdType == kSystemType) return systemCommand(packet);
    return controllerCommand(packet);
}

}  // namespace

// The rows have static storage: callers may keep the pointer and must not free it.
const Ir3CommandRow* ir3CommandTable(uint32_t* count) {
    *count = sizeof(kCommands) / sizeof(kCommands[0]);
    return kCommands;
}

// Linear search; if two rows shared a type and number, the first in the .def list would be used.
const Ir3CommandRow* findIr3Command(uint8_t type, uint8_t cmd) {
    for (const Ir3CommandRow& row : kCommands)
        if (row.type == type && row.cmd == cmd) return &row;
    return nullptr;
}

}  // namespace qxir3

int ProcessLibCommandIR3(QxLibCmdParam* packet) {
    using namespace qxir3;
    // Checked outside the try block because the catch handler reads the packet too.
    if (packet == nullptr) return static_cast<int>(QX_ERR_INCORRECT_DATA_POINTER);
    // Has to run before dispatch, which reads the initialised flag of gQXSystemIR.
    ConstructSystems();
    try {
        return static_cast<int>(dispatch(packet));
    } catch (...) {
        // The stack has unwound by now, so a controller mutex held by controllerCommand has
        // already been through its release. The caller gets the same code as for an unknown
        // command; only this log line tells them apart.
        QXDebugLog("ProcessLibCommandIR3: Global Catch Hit!!! ctrlId 0x%X, cmdType 0x%X, cmd 0x%X \n", packet->ctrlId,
                   packet->cmdType, packet->cmd);
        return static_cast<int>(QX_ERR_INVALID_CMD);
    }
}

int32_t ControlDeviceNumberIR3(uint32_t ctrlId, bool* typeUnknown) {
    *typeUnknown = false;
    const qxir3::QX_CTRL_S* ctrl = qxir3::GetCtrl(ctrlId);
    // On -1 the type flag stays false, so it has meaning only together with a real number.
    if (ctrl == nullptr || qxir3::VMWARE_NATIVE_DRV_SUPPORT != 0) return -1;
    // The probe stores the type only once the information answered.
    *typeUnknown = ctrl->adapterType != qxir3::kAdapterIr3;
    return static_cast<int32_t>(ctrl->iocNumber);
}

// Null means no failed read is recorded, and then *status is left unwritten.
const char* DiscoveryFailureIR3(uint32_t ctrlId, uint32_t* status) {
    const qxir3::QX_CTRL_S* ctrl = qxir3::GetCtrl(ctrlId);
    if (ctrl == nullptr || ctrl->failedRead == nullptr) return nullptr;
    *status = ctrl->failedStatus;
    return ctrl->failedRead;
}

uint32_t DriverStayedBusyIR3() { return qxcore::DriverStayedBusyCount(); }
uint32_t PageMarkIR3() { return qxcore::PageOutcomeMark(); }
uint32_t FailedPageIR3(uint32_t mark, uint32_t status, uint8_t* type, uint8_t* number, uint8_t* write) {
    return qxcore::PageFailedSince(mark, status, type, number, write) ? 1 : 0;
}

uint32_t FailedScsiReadIR3(uint32_t ctrlId, uint32_t mark, uint32_t status, uint8_t* opcode, uint16_t* detail,
                           uint16_t* deviceId) {
    uint16_t target = 0;
    // On 0 the device id is not written; the caller must look at the return value first.
    if (!qxcore::ScsiReadFailedSince(mark, status, opcode, detail, &target)) return 0;
    qxir3::QX_IR_PD_INFO_S pd;
    *deviceId = qxir3::GetPdByTargetId(ctrlId, target, &pd) ? pd.deviceId : 0xFFFF;
    return 1;
}

void GateChangesIR3(bool watching, bool barred, bool changed) { qxcore::GateChanges(watching, barred, changed); }

uint32_t ChangesSentIR3() { return qxcore::ChangesSentCount(); }

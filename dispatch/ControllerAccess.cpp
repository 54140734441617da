// The command layer's view of the controller access layer.
#include "dispatch/ControllerAccess.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "access/BusyWatch.h"
#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/ControllerMgmt.h"
#include "access/ControllerTypes.h"
#include "access/DcmdMfiDpParams.h"
#include "access/FailedRead.h"
#include "access/FwStatusTable.h"
#include "access/QuarrixDp.h"
#include "access/QuarrixItDp.h"
#include "access/QuarrixMfiDp.h"
#include "access/QxControllerExplorer.h"
#include "access/QxItControllerExplorer.h"
#include "access/SystemVmware.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/VersionInfo.h"
#include "document/OemTerminology.h"
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"
#include "model/RaidManager.h"
#include "output/CtMessage.h"

namespace cpaccess {

namespace {
// Answered by a controller that is accepted despite the failed OEM query.
const int kOemQueryTolerated = 251;
}  // namespace

// A null controller stands for the system-level commands, which belong to no controller.
int typeCode(Controller* controller) {
    return controller != nullptr ? controller->getTypeCode() : ctrltype::kSystemLevel;
}

// Without a controller or an id the RAID library's tag is the default, so callers need no null
// check.
uint32_t libraryTag(Controller* controller) {
    ControllerId* id = controller != nullptr ? controller->getControllerId() : nullptr;
    return id != nullptr ? id->getType() : ctrltype::kRaidLibrary;
}

bool isItFamily(Controller* controller) {
    return controller != nullptr && ctrltype::isItFamilyTag(libraryTag(controller));
}

uint8_t ctrlIndex(Controller* controller) {
    ControllerId* id = controller != nullptr ? controller->getControllerId() : nullptr;
    return id != nullptr ? id->getIndex() : static_cast<uint8_t>(ControllerId::kNotNumbered);
}

// An index for a controller without an id is dropped silently; ctrlIndex then still answers "not
// numbered".
void setCtrlIndex(Controller* controller, uint8_t index) {
    ControllerId* id = controller != nullptr ? controller->getControllerId() : nullptr;
    if (id != nullptr) id->setIndex(index);
}

uint8_t idIndex(ControllerId* id) {
    return id != nullptr ? id->getIndex() : static_cast<uint8_t>(ControllerId::kNotNumbered);
}

// Needs a non-null controller, unlike ctrlIndex. A base index of 1 with a numbering base of 1
// gives 2.
uint8_t firstIndex(Controller* controller) {
    return static_cast<uint8_t>(controller->getBaseIndex() + getControllerIndexBase());
}

void startControllerManagement() {
    ControllerMgmt::getInstance();
    registerControllerMgmts();
}

// Null can mean that there is no manager or that the discovery returned no list; managerMissing
// tells the two apart.
ArrayList<ControllerId*>* discover(bool* managerMissing) {
    ControllerMgmt* mgmt = ControllerMgmt::getInstance();
    if (managerMissing != nullptr) *managerMissing = mgmt == nullptr;
    return mgmt != nullptr ? mgmt->discoverControllers() : nullptr;
}

int32_t controllerListRefusal() { return QxControllerExplorer::getInstance()->listRefusal(); }

int32_t libraryStartFailure() { return QxControllerExplorer::getInstance()->startFailure(); }

std::string adapterListRefusal() { return QxItControllerExplorer::getInstance()->listRefusal(); }

Controller* createController(ControllerId* id) {
    ControllerMgmt* mgmt = ControllerMgmt::getInstance();
    return mgmt != nullptr && id != nullptr ? mgmt->createController(id) : nullptr;
}

ArrayList<Controller*>* createControllers(ArrayList<ControllerId*>* ids) {
    ControllerMgmt* mgmt = ControllerMgmt::getInstance();
    return mgmt != nullptr && ids != nullptr ? mgmt->createControllers(ids) : nullptr;
}

// Decides whether a discovered controller is kept. Accepted does not mean usable: a busy
// controller or one whose identifying read failed is accepted too, so that it keeps its number.
// kRejected is left for a null controller or an unsupported OEM, and kNoProvider for an IT-family
// adapter whose library has no provider.
Acceptance accept(Controller* controller, bool* busy) {
    if (busy != nullptr) *busy = false;
    if (controller == nullptr) return kRejected;
    // A controller whose identifying read failed at its detection keeps its number, whatever its
    // library, and is sent nothing more; one that stayed busy for it is a busy controller.
    if (controller->getIdentityReadStatus() != 0) {
        if (identityReadBusy(controller) && busy != nullptr) *busy = true;
        return kAccepted;
    }
    // An IT-family adapter was asked by its explorer and detector already.
    if (isItFamily(controller))
        return QuarrixItDp::getInstance(libraryTag(controller)) != nullptr ? kAccepted : kNoProvider;
    VX_OEM_INFO info;
    std::memset(&info, 0, sizeof(info));
    DcmdMfiDpParams params(VX_DCMD_CTRL_OEM_INFO_GET, 0, 0, 0, &info, 0);
    // Busy or short, the provider asks once more; any other failure is asked once more here.
    params.setAskAgainIfBusy(true);
    // params keeps the address of info, so the same object can be executed again and fills the
    // same record.
    int status = controller->execute(params);
    if (status != 0 && status != kControllerBusy && status != kOemQueryTolerated) {
        // Clears whatever the failed attempt may have left, so that the OEM id cannot come from a
        // partial reply.
        std::memset(&info, 0, sizeof(info));
        status = controller->execute(params);
    }
    // Returns before an OEM id is recorded, since a busy controller has not given one; the caller
    // learns this from the busy flag.
    if (status == kControllerBusy) {
        if (busy != nullptr) *busy = true;
        return kAccepted;
    }
    if (status != 0 && status != kOemQueryTolerated) {
        // Kept at its number; its commands fail, and so do those of the controllers after it.
        debugLog(2, "OEM query failed with status %d: the controller's commands fail", status);
        controller->setIdentityReadFailure("OEM information read", status, true);
        return kAccepted;
    }
    // A tolerated failure also arrives here, and the id is then whatever info holds, 0 if the
    // query wrote nothing.
    controller->setOemId(info.oemId);
    // Noted before the support test, so the id of a controller that is about to be rejected is
    // noted as well.
    noteRunOemId(info.oemId);
    return isOemSupportedWrap(info.oemId) ? kAccepted : kRejected;
}

int32_t identityReadStatus(Controller* controller) {
    return controller != nullptr ? controller->getIdentityReadStatus() : 0;
}

// Firmware statuses and library statuses are separate number ranges. A firmware status that
// happens to equal QX_STATUS_BUSY must not be read as a busy library, hence the test of the origin
// first.
bool identityReadBusy(Controller* controller) {
    return controller != nullptr && !controller->isIdentityStatusFirmware() &&
           identityReadStatus(controller) == static_cast<int32_t>(QX_STATUS_BUSY);
}

const char* identityRead(Controller* controller) { return controller != nullptr ? controller->getIdentityRead() : ""; }

bool identityStatusIsFirmware(Controller* controller) {
    return controller != nullptr && controller->isIdentityStatusFirmware();
}

void startBusyWatch() { BusyWatch::start(); }

void stopBusyWatch() { BusyWatch::stop(); }

bool metBusy() { return BusyWatch::met(); }

void noteBusy() { BusyWatch::note(); }

bool answeredByChange() { return BusyWatch::answeredByChange(); }

void nextObject() { BusyWatch::nextObject(); }

// Used for its status alone: the record is read into a temporary buffer and dropped. A null
// controller answers 0, the same as a read that worked.
int readControllerInfo(Controller* controller) {
    if (controller == nullptr) return 0;
    std::unique_ptr<VX_CTRL_INFO> info(new VX_CTRL_INFO);
    std::memset(info.get(), 0, sizeof(*info));
    DcmdMfiDpParams params(VX_DCMD_CTRL_GET_INFO, 0, 0, 0, info.get(), 0);
    const int status = controller->execute(params);
    // A reply that did not fill the record is no controller information: the controller counts as busy.
    return status == static_cast<uint16_t>(kIncompleteReply) ? kControllerBusy : status;
}

// Statuses 1 to 254 are looked up in the firmware table. 0, negative values, 255 and above, and
// codes without a row give the fallback, which must not be null because a std::string is built
// from it.
std::string statusText(int status, const char* fallback) {
    const char* fw =
        status > 0 && status <= 254 ? firmwareStatusText(static_cast<unsigned>(status), isOemTerminology()) : nullptr;
    return fw != nullptr ? fw : fallback;
}

// The origin decides the notation: status 16 prints as "status 16" from the firmware and as
// "status 0x10" otherwise. A line longer than the buffer is cut.
std::string failedReadLine(const char* read, unsigned index, int32_t status, bool firmwareStatus) {
    char line[160];
    if (firmwareStatus)
        std::snprintf(line, sizeof(line), "the %s of controller %u failed with status %d", read, index,
                      static_cast<int>(status));
    else
        std::snprintf(line, sizeof(line), "the %s of controller %u failed with status 0x%x", read, index,
                      static_cast<unsigned>(status));
    return line;
}

// An empty result means there is nothing to report, either because the status is 0 or because no
// failed read is recorded under it, so callers should test for empty before printing.
std::string namedReadLine(int32_t status, unsigned index) {
    const std::string read = status != 0 ? FailedRead::named(status) : std::string();
    return read.empty() ? read : failedReadLine(read.c_str(), index, status, false);
}

int exitLibraries() {
    // The adapter libraries first, then the RAID family; each exits whatever another answered, so
    // that none is left to the end of the process.
    const char* failure = nullptr;
    // Status and text come back separately, and a failure without a text is still returned though
    // nothing is printed for it.
    const int adapters = QuarrixItDp::exitLibraries(&failure);
    if (adapters != 0 && failure != nullptr) printDispatchText(failure);
    QuarrixMfiDp* raid = QuarrixMfiDp::getInstance();
    // A missing RAID provider counts as -1 but prints nothing, as no library was there to exit.
    int status = raid != nullptr ? raid->unloadLibrary() : -1;
    if (raid != nullptr && status != 0) printDispatchText("Failed to Exit From Quarrix VX Library.\n");
    // An adapter failure takes precedence; the RAID status is returned when the adapters exited
    // with 0.
    return adapters != 0 ? adapters : status;
}

void releaseModels() { RaidManager::releaseAll(); }

// Controllers are given up through release() and ids through delete, so the two must not be
// swapped. Null is accepted by both.
void deleteController(Controller* controller) {
    if (controller != nullptr) controller->release();
}

void deleteId(ControllerId* id) { delete id; }

const char* firmwareStatusText(unsigned code, bool oem) {
    const FwStatusRow* table = oem ? oemFwStatusTable : fwStatusTable;
    // The size functions answer in bytes, so the division gives the number of rows; a table of 10
    // rows of 16 bytes reports 160.
    uint32_t rows = (oem ? getOemFwStatusTableSize() : getFwStatusTableSize()) / sizeof(FwStatusRow);
    for (uint32_t i = 0; i < rows; ++i)
        if (table[i].code == code) return table[i].text;
    // Null marks an unknown code, which statusText turns into its fallback.
    return nullptr;
}

// Fills any usable buffer with a terminated text, cut to size if needed. printCommandStatus relies
// on that, since it passes an uninitialised array. No system object, a failed query and an empty
// name all give "Unknown".
void osNameAndRelease(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    char text[256] = {0};
    System* system = SystemVmware::getInstance();
    if (system == nullptr || system->getOsNameAndRelease(text) != 0 || text[0] == '\0')
        std::snprintf(buffer, size, "%s", "Unknown");
    else
        std::snprintf(buffer, size, "%s", text);
}

}  // namespace cpaccess

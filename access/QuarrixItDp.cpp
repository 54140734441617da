// The IT-family data provider: one instance per linked library, made usable by its
// initialisation packet.
#include "access/QuarrixItDp.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "access/BusyWatch.h"
#include "access/FailedRead.h"
#include "access/ItReplyFill.h"
#include "access/QuarrixItDpParams.h"
#include "log/DebugLog.h"
#include "quarrix_ir3/QuarrixIr3.h"
#include "quarrix_it/QuarrixIt.h"

namespace {

const uint8_t kSpecialCtrlIdType = 11;
const char kItLibrary[] = "quarrixit";
const char kIr3Library[] = "quarrixir-3";

bool vxOnly = false;
bool itInitialised = false;
bool ir3Initialised = false;
std::unique_ptr<QuarrixItDp> itProvider;
std::unique_ptr<QuarrixItDp> ir3Provider;

// An initialisation that failed after the library had listed its adapters: its status and list.
struct FailedListing {
    int32_t status = 0;
    QxCtrlList list = {};
};
FailedListing itListing;
FailedListing ir3Listing;

// What a provider of each tag needs: its slot, its library name, its initialised flag and its
// failed listing.
struct Library {
    std::unique_ptr<QuarrixItDp>* slot;
    const char* name;
    bool* initialised;
    FailedListing* listing;
};

bool libraryOf(uint32_t type, Library* out) {
    if (type == ctrltype::kItLibrary) {
        *out = {&itProvider, kItLibrary, &itInitialised, &itListing};
        return true;
    }
    if (type == ctrltype::kIr3Library) {
        *out = {&ir3Provider, kIr3Library, &ir3Initialised, &ir3Listing};
        return true;
    }
    return false;
}

FailedListing* listingOf(const char* libraryName) {
    return std::strcmp(libraryName, kItLibrary) == 0 ? &itListing : &ir3Listing;
}

}  // namespace

QuarrixItDpParams::~QuarrixItDpParams() {}

void QuarrixItDp::setVxOnly(bool value) { vxOnly = value; }

QuarrixItDp* QuarrixItDp::getInstance(uint32_t type) {
    if (vxOnly) return nullptr;
    Library lib;
    if (!libraryOf(type, &lib)) return nullptr;
    // Initialised without its own event registration: the run keeps it failed rather than take
    // the library's second, answered initialisation as a success.
    if (lib.listing->status != 0) return nullptr;
    if (*lib.slot == nullptr) {
        lib.slot->reset(new QuarrixItDp(lib.name));
        if (!*lib.initialised) lib.slot->reset();
    }
    return lib.slot->get();
}

QuarrixItDp::QuarrixItDp(const char* libraryName) : entry(nullptr), defaultCtrlId(0), state(kUsable) {
    if (std::strcmp(libraryName, kItLibrary) == 0) entry = &ProcessLibCommandIT;
    if (std::strcmp(libraryName, kIr3Library) == 0) entry = &ProcessLibCommandIR3;
    std::unique_ptr<uint8_t[]> list(new uint8_t[QX_INIT_DATA_SIZE]());
    QxLibCmdParam packet = makeLibPacket(QX_CMDTYPE_SYSTEM, QX_INIT_LIB, 0, list.get(), QX_INIT_DATA_SIZE);
    packet.reserved[0] = 1;
    const int32_t status = processLibCommand(&packet);
    if (status != 0) {
        state = kUnusable;
        QxCtrlList listed;
        std::memcpy(&listed, list.get(), sizeof(listed));
        if (listed.count != 0) {
            FailedListing* listing = listingOf(libraryName);
            listing->status = status;
            listing->list = listed;
        }
        return;
    }
    if (std::strcmp(libraryName, kItLibrary) == 0) itInitialised = true;
    if (std::strcmp(libraryName, kIr3Library) == 0) ir3Initialised = true;
}

QuarrixItDp::~QuarrixItDp() {}

uint16_t QuarrixItDp::failedListing(uint32_t type, QxCtrlList* list, int32_t* status) {
    Library lib;
    if (vxOnly || !libraryOf(type, &lib) || lib.listing->status == 0) return 0;
    *list = lib.listing->list;
    *status = lib.listing->status;
    return list->count > QX_MAX_CTRL_IN_LIST ? QX_MAX_CTRL_IN_LIST : list->count;
}

bool QuarrixItDp::canHandle(uint8_t kind) { return kind == DpParams::kLibPacket; }

int32_t QuarrixItDp::process(DpParams& params) {
    if (entry == nullptr || state != kUsable || params.getKind() != DpParams::kLibPacket) return -1;
    QxLibCmdParam* packet = static_cast<QuarrixItDpParams&>(params).getPacket();
    if (packet == nullptr) return -1;
    if (packet->cmdType == kSpecialCtrlIdType) packet->ctrlId = defaultCtrlId;
    return processLibCommand(packet);
}

// A read whose reply does not fill what it holds is no record: it answers busy (a page, the data
// underrun) and the caller's data is given back as it was. A page read that failed is not asked
// again here: the libraries ask a page's header and contents once more themselves.
int32_t QuarrixItDp::processLibCommand(QxLibCmdParam* packet) {
    if (entry == nullptr) return 1;
    const ItReplyCheck check(packet, entry == &ProcessLibCommandIR3);
    const uint32_t busyBefore = driverStayedBusy();
    const bool ir3 = entry == &ProcessLibCommandIR3;
    const uint32_t pagesBefore = ir3 ? PageMarkIR3() : PageMarkIT();
    // The library sends no change once the driver stayed busy before the command's first one.
    (ir3 ? GateChangesIR3 : GateChangesIT)(BusyWatch::running(), BusyWatch::barsChanges(), BusyWatch::changeSent());
    const uint32_t changesBefore = ir3 ? ChangesSentIR3() : ChangesSentIT();
    debugLog(1, "QuarrixItDp::processLibCommand QX request sent");
    int32_t status = entry(packet);
    debugLog(1, "QuarrixItDp::processLibCommand QX responded with retcode=%d", status);
    // A packet that failed for a page its library could not read (short, refused, failed) or write
    // names that page.
    uint8_t pageType = 0, pageNumber = 0, write = 0;
    if (status != 0 && failedPage(pagesBefore, static_cast<uint32_t>(status), &pageType, &pageNumber, &write) != 0) {
        FailedRead::note(pageType, pageNumber, status, write != 0);
    } else if (status != 0) {
        // Or for a SCSI read the library sent a device for itself.
        uint8_t opcode = 0;
        uint16_t detail = 0, deviceId = 0;
        const uint32_t found = ir3 ? FailedScsiReadIR3(packet->ctrlId, pagesBefore, static_cast<uint32_t>(status),
                                                       &opcode, &detail, &deviceId)
                                   : FailedScsiReadIT(packet->ctrlId, pagesBefore, static_cast<uint32_t>(status),
                                                      &opcode, &detail, &deviceId);
        if (found != 0) FailedRead::noteScsi(opcode, detail, deviceId, status);
    }
    if ((ir3 ? ChangesSentIR3() : ChangesSentIT()) != changesBefore) BusyWatch::noteChange();
    // A driver the libraries' transports found busy through their retries makes the command's
    // answer busy, whatever status the library made of it, until a change went out.
    const bool driverBusy = driverStayedBusy() != busyBefore;
    if (status == 0 && !check.filled()) {
        debugLog(1, "QuarrixItDp::processLibCommand the %s reply did not fill what it holds", check.name());
        check.restore();
        // A page that came back short fails as the library's own short pages do, by name; another
        // record of the adapter that came back short is a busy adapter; a drive's SCSI answer cut
        // short is the drive's own, and its row says what was not read.
        if (!driverBusy && check.pageRead(&pageType, &pageNumber)) {
            FailedRead::note(pageType, pageNumber, kAdapterShortAnswer);
            return kAdapterShortAnswer;
        }
        if (driverBusy || !check.scsiRead()) BusyWatch::note();
        return QX_STATUS_BUSY;
    }
    if (driverBusy || status == static_cast<int32_t>(QX_STATUS_BUSY)) BusyWatch::note();
    return status;
}

int32_t QuarrixItDp::processDeviceRead(QxLibCmdParam* packet) {
    uint8_t* block = packet != nullptr ? reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(packet->pData)) : nullptr;
    if (block == nullptr) return processLibCommand(packet);
    const QxLibCmdParam asked = *packet;
    const std::vector<uint8_t> sent(block, block + packet->dataSize);
    const uint32_t busyBefore = driverStayedBusy();
    const int32_t status = processLibCommand(packet);
    // A SCSI status in the pass-through block: the device answered for itself.
    const size_t statusAt = offsetof(QX_SCSI_PASSTHRU_S, scsiStatus);
    const bool deviceAnswered = packet->cmd == QX_SCSI_PASSTHRU && packet->dataSize >= sizeof(QX_SCSI_PASSTHRU_S) &&
                                block[statusAt] != sent[statusAt];
    if (status == 0 || deviceAnswered || driverStayedBusy() != busyBefore) return status;
    debugLog(1, "QuarrixItDp::processDeviceRead the read failed with retcode=%d; asked once more", status);
    *packet = asked;
    std::memcpy(block, sent.data(), sent.size());
    return processLibCommand(packet);
}

uint32_t QuarrixItDp::driverStayedBusy() const {
    return entry == &ProcessLibCommandIR3 ? DriverStayedBusyIR3() : DriverStayedBusyIT();
}

uint32_t QuarrixItDp::failedPage(uint32_t mark, uint32_t status, uint8_t* type, uint8_t* number, uint8_t* write) const {
    return entry == &ProcessLibCommandIR3 ? FailedPageIR3(mark, status, type, number, write)
                                          : FailedPageIT(mark, status, type, number, write);
}

const char* QuarrixItDp::discoveryFailure(uint32_t libCtrlId, int32_t* status) const {
    uint32_t failed = 0;
    const char* read = nullptr;
    if (entry == &ProcessLibCommandIT) read = DiscoveryFailureIT(libCtrlId, &failed);
    if (entry == &ProcessLibCommandIR3) read = DiscoveryFailureIR3(libCtrlId, &failed);
    *status = static_cast<int32_t>(failed);
    return read;
}

int32_t QuarrixItDp::controlDeviceNumber(uint32_t libCtrlId, bool* typeUnknown) const {
    *typeUnknown = false;
    if (entry == &ProcessLibCommandIT) return ControlDeviceNumberIT(libCtrlId, typeUnknown);
    if (entry == &ProcessLibCommandIR3) return ControlDeviceNumberIR3(libCtrlId, typeUnknown);
    return -1;
}

int32_t QuarrixItDp::sendLibCommand(uint8_t cmdType, uint8_t cmd, uint32_t libCtrlId, void* data, uint32_t dataSize) {
    QxLibCmdParam packet = makeLibPacket(cmdType, cmd, libCtrlId, data, dataSize);
    return processLibCommand(&packet);
}

int32_t QuarrixItDp::exitLibraries(const char** failure) {
    const struct {
        uint32_t type;
        const char* failure;
    } order[] = {{15, "Failed to Exit From Quarrix IT Library.\n"}, {16, "Failed to Exit From Quarrix IR3 Library.\n"}};
    // Each library exits whatever the other answered.
    int32_t first = 0;
    for (const auto& o : order) {
        Library lib;
        libraryOf(o.type, &lib);
        QuarrixItDp* provider = lib.slot->get();
        if (vxOnly || provider == nullptr || provider->getState() != kUsable) continue;
        int32_t status = provider->sendLibCommand(QX_CMDTYPE_SYSTEM, QX_EXIT_LIB, 0, nullptr, 0);
        if (status != 0 && first == 0) {
            if (failure != nullptr) *failure = o.failure;
            first = status;
        }
    }
    return first;
}

// The VD creation processor: registration, the status routine and the command from entry to end.
#include "commands/config/AddVDCp.h"

#include <cstdio>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "document/SizeFormat.h"
#include "log/DebugLog.h"
#include "mfi/VdIdMfi.h"
#include "model/Adapter.h"
#include "model/DiskGroup.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/UnCfgdVdOnFreeSpOnPd.h"
#include "model/UnCfgdVdOnFreshPd.h"
#include "model/VirtualDisk.h"

namespace {

// Firmware statuses for the drive-group check's codes 0 to 12.
const int kDiskGroupCheckStatus[13] = {0, 11, 38, 3, 3, 11, 3, 3, 3, 9, 3, 13, 13};

std::string message(uint32_t id) { return Resource::getInstance()->getMessage(id); }

// The row's size text: 512-byte blocks halved to KB.
std::string sizeText(uint64_t blocks512) {
    // Halving drops an odd last block: 2049 blocks count as 1024 KB.
    char text[kSizeTextMax] = {0};
    if (isOemTerminology())
        formatSizeKiB(blocks512 / 2, text);
    else
        formatSizeKB(blocks512 / 2, text);
    return text;
}

}  // namespace

// Translates through the table, so code 2 gives 38 and code 7 gives 3. A negative code other than
// busy also ends as 3.
int AddVDCp::diskGroupCheckStatus(int code) {
    // Codes the check does not give count as invalid arguments; a busy read stays busy.
    if (code >= 0 && code < 13) return kDiskGroupCheckStatus[code];
    return code == cpaccess::kControllerBusy ? code : 3;
}

// Tells a busy controller from a wrong drive address after GivenPdsValid has refused the drives.
// Drive i is paired with enclosure i, and a drive without an enclosure entry is skipped.
bool AddVDCp::namedDriveBusy(KeyValueQuery& options) {
    RaidManager* model = currentRaidManager;
    for (uint32_t i = 0; model != nullptr && i < options.count(TOKEN_OBJ_PD); ++i) {
        KeyValue* encl = options.get(TOKEN_OBJ_ENCLOSURE, i);
        if (encl == nullptr) continue;
        EnclSlotId address(encl->getUShortValue(), options.get(TOKEN_OBJ_PD, i)->getUCharValue());
        PhysicalDevice* pd = model->getPd(&address);
        uint16_t state = 0;
        if (pd != nullptr && pd->getFwState(&state) == cpaccess::kControllerBusy) return true;
    }
    return false;
}

// The default deleter would free just the outer list and leak the span lists in it.
void SpanListsDelete::operator()(SpanPdLists* lists) const {
    if (lists == nullptr) return;
    for (uint16_t i = 0; i < lists->getCount(); ++i) delete lists->get(i);
    delete lists;
}

// id must not be null, since its target id is read even when the cast fails. An id of another type
// is copied with kNoSeqNum as its sequence number.
std::unique_ptr<VdId> copyVdId(const VdId* id) {
    const VdIdMfi* mfiId = dynamic_cast<const VdIdMfi*>(id);
    uint16_t seqNum = VdIdMfi::kNoSeqNum;
    if (mfiId != nullptr) seqNum = mfiId->getSeqNum();
    return std::unique_ptr<VdId>(new VdIdMfi(id->getTargetId(), seqNum));
}

// These are placeholders until getPropertiesFromKeyval and the later steps fill them. Zero in
// powerSavePolicy_ equals kPowerSaveDefault, not kPowerSaveUnset.
AddVDCp::AddVDCp()
    : allSSDs_(0),
      anySSD_(0),
      raidLevel_(0),
      stripSize_(0),
      writePolicy_(0),
      readPolicy_(0),
      diskCachePolicy_(0),
      alwaysWriteBack_(0),
      powerSavePolicy_(0),
      ioPolicy_(0),
      cacheBypassSize_(0),
      cacheBypassMode_(0),
      stripSizeError_(0),
      userDriveCount_(0),
      totalDrives_(0),
      spanCount_(0),
      drivesPerSpan_(0),
      nameIndex_(0),
      nonShared_(0),
      oemId_(0),
      spareOption_(0),
      spareList_(nullptr),
      mfcPowerByte_(0xFF),
      vdPowerSaving_(false),
      maxNoCacheSupported_(false),
      unmapSupported_(false) {}

// Defined here, where the request classes are complete; the header only declares them, and the
// unique_ptr members need the full types to delete them.
AddVDCp::~AddVDCp() {}

// An empty text asks for one to be chosen: on failure the recorded error text, then the firmware
// text, then a general message. isVd takes precedence over isEpd when the message is picked.
int AddVDCp::setStatus(int r, std::string text, bool isVd, bool isEpd) {
    const std::string fw = getfwerrordescription(r);
    if (r != 0 && text.empty()) {
        if (lastErrorCode != 0 && !errorText->empty())
            text = *errorText;
        else if (!fw.empty())
            text = fw;
        else
            text = message(isVd ? 16 : (isEpd ? 18 : 19));
    } else if (r != 0) {
        // The firmware text goes in front: status 11 with "Configuration not allowed" becomes the
        // text for 11, a comma, then that sentence.
        if (!fw.empty()) text = fw + ", " + text;
    } else if (text.empty()) {
        text = message(isVd ? 4 : (isEpd ? 5 : 6));
    }
    setError(r, text);
    return r;
}

// Checks the controller and options, hands the EPD, cache and EACH forms to their own methods,
// then creates one VD per SIZE value. The first VD may open a new drive group; later ones go into
// that group's free space. The order matters, since each check uses members set by the steps
// before it.
int AddVDCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering AddVDCp::process");
    Controller* ctrl = controller != nullptr ? controller->getController() : nullptr;
    // Without a controller object the type counts as a RAID one, so the refusal below applies only
    // to a known IT type.
    const uint8_t tag = ctrl != nullptr ? ctrl->getControllerId()->getType() : ctrltype::kRaidLibrary;
    if (ctrltype::isItFamilyTag(tag)) return setStatus(-1, "Unsupported command for IT controller");
    KeyValueQuery options(cmd->getKeyValueList());
    debugLog(4, "Initializing RAID Manager");
    if (currentRaidManager == nullptr) currentRaidManager = raidcp::modelOf(controller);
    RaidManager* model = currentRaidManager;
    Adapter* adapter = nullptr;
    if (model == nullptr) return setStatus(-1, "");
    // The drive lists the drive check reads come with the snapshot. A busy controller keeps
    // them from being known: the command answers busy, never that the drives are not there.
    if (model->refresh() == cpaccess::kControllerBusy) return answerBusy();
    // Needs the refreshed model. When the drives are refused, their state is read again to see
    // whether busy was the reason.
    if (!GivenPdsValid(options)) return namedDriveBusy(options) ? answerBusy() : setStatus(-1, "Invalid PDs specified");
    if (model->getAdapter(&adapter) != 0 || adapter == nullptr) return setStatus(-1, "");
    // The watch is sticky: once a wrapped read answers busy, seen() stays true. It is therefore
    // checked after each group of reads, before their values are used.
    BusyWatch watch;
    watch(adapter->getOem(&oemId_));
    if (watch.seen()) return answerBusy();

    int r = getPropertiesFromKeyval(cmd, controller);
    // Returned without setStatus because the failing step has already recorded its description.
    if (r != 0) return r;
    if (options.count(TOKEN_OBJ_EPD) != 0) return processEPDEach(controller, cmd);
    if (options.count(TOKEN_EACH) == 0) {
        r = createUserPdList(controller, cmd);
        debugLog(4, "createUserPdList returns %d", r);
        if (r != 0) return setStatus(r, "");
    }
    // Exponent 7 is 512 x 128 bytes, a 64 KB strip. It replaces the strip size only when none was
    // typed, and is set before the strip check below, which must still accept it.
    if (options.count(TOKEN_STRPSZ) == 0 && allSSDs_ == 1 && isOemTerminology()) stripSize_ = 7;
    if (options.count(TOKEN_TIERVANE) != 0) {
        r = processcc(controller, cmd);
        debugLog(4, "processcc returns %d", r);
        return r;
    }

    uint8_t vdCount = 0;
    if (watch(model->getVdCount(&vdCount)) != 0) {
        debugLog(4, "getVdCount failed");
        return watch.seen() ? answerBusy() : setStatus(-1, "");
    }
    uint8_t enhanced = 0;
    r = adapter->isEnhancedRaid1Esupported(&enhanced);
    debugLog(4, "isEnhancedRaid1Esupported returns %d", r);
    if (r != 0) return setStatus(r, "");
    uint8_t pi = 0;
    r = adapter->isPISupported(&pi);
    debugLog(4, "isPISupported returns %d", r);
    if (r != 0) return setStatus(r, "");
    if (options.count(TOKEN_PI) != 0 && pi == 0)
        return setStatus(-1, std::string("Controller does not support ") +
                                 Resource::getInstance()->getTerm(Resource::TERM_PI) + ".");
    // Level codes above 9 need at least two spans.
    if (raidLevel_ > 9 && spanCount_ <= 1) return setStatus(30, "Cannot create configuration with 1 span");
    if (allSSDs_ == 1 && (powerSavePolicy_ == kPowerSaveMax || powerSavePolicy_ == kPowerSaveMaxNoCache))
        return setStatus(-1, "Invalid power savings level input");
    // EACH leaves after the shared checks but before the strip check and the group lookup, which
    // work on the single set of spans built above.
    if (options.count(TOKEN_EACH) != 0) return processR0each(controller, cmd);

    ArrayList<uint8_t>* strips = nullptr;
    bool stripValid = false;
    if (watch(adapter->getValidStrpSzLst(&strips)) == 0 && strips != nullptr)
        for (uint16_t i = 0; i < strips->getCount() && !stripValid; ++i) stripValid = strips->get(i) == stripSize_;
    // The list belongs to this method, so it is freed before any return below. A list that could
    // not be read leaves stripValid false, and the busy test must come first to keep that from
    // reading as an unsupported size.
    delete strips;
    if (watch.seen()) return answerBusy();
    if (!stripValid) {
        stripSizeError_ = 3;
        return setStatus(-1, "Controller Doesn't support the given Strip size\n");
    }

    // Set only for RAID 1 or 10 with more than two drives per span on a controller with the
    // enhanced layout; the same value is used for each later group lookup.
    const uint8_t uneven = (enhanced == 1 && (raidLevel_ == kRaid1 || raidLevel_ == kRaid10) && drivesPerSpan_ > 2);
    DiskGroup* group = nullptr;
    // Status 0 with a null group means that the drives form no existing group, which selects the
    // new-array path further down.
    r = model->getDiskGroupOfSpans(userPdListListPtr_.get(), &group, uneven);
    debugLog(4, "getDgFromPds returns %d", r);
    if (r != 0) return setStatus(diskGroupCheckStatus(r), "");

    // Without a SIZE option there is a single attempt with size 0 and no status rows.
    const uint32_t sizes = options.count(TOKEN_SIZE);
    uint8_t remaining = 0;
    uint64_t size = 0;
    // The group's free space in 512-byte blocks, from the block size of the user's first drive.
    auto freeSpace512 = [&](DiskGroup* dg, uint64_t* out) -> int {
        SpanPdLists* spans = userPdListListPtr_.get();
        if (spans == nullptr || spans->getCount() == 0 || spans->get(0) == nullptr) {
            debugLog(3, "Exit AddVDCp::process  ptrUserPdList is NULL Exiting");
            return -1;
        }
        if (spans->get(0)->getCount() == 0 || spans->get(0)->get(0) == nullptr) {
            debugLog(3, "Exit AddVDCp::process ptrPhysicalDevice is NULL Exiting");
            return -1;
        }
        uint64_t available = dg->getFreeSpace();
        debugLog(4, "AddVDCp::process vdSizeAvailable: %lld ", static_cast<long long>(available));
        uint16_t blockSize = 0;
        // Scales the free space to 512-byte units: 1000 blocks of 4096 bytes become 8000. A block
        // size of 0 leaves the count as it is.
        spans->get(0)->get(0)->getBlockSize(&blockSize);
        *out = blockSize != 0 ? available * (blockSize / 512) : available;
        return 0;
    };
    if (sizes != 0) {
        KeyValue* first = options.get(TOKEN_SIZE, 0);
        // REMAINING as the first size needs an existing group, because only a group has free space
        // to measure.
        if (first->getValueRef() == "REMAINING") {
            if (group == nullptr) {
                debugLog(3, "Exit AddVdCp::process %s", message(17).c_str());
                return setStatus(-1, message(17));
            }
            if (freeSpace512(group, &size) != 0) return setStatus(-1, "");
            debugLog(4, "AddVDCp::process first calculated givenSize: %lld", static_cast<long long>(size));
            remaining = 1;
        } else {
            size = static_cast<uint64_t>(first->getInt64Value());
        }
        debugLog(4, "AddVDCp::process first givenSize: %lld", static_cast<long long>(size));
        // The VD's own drives: the spares' drive options are no data drives.
        if (validateUserGivenSize(controller, cmd, size, static_cast<uint16_t>(userDriveCount_), remaining) != 0) {
            debugLog(3, "Exit AddVDCp::process as user given size validation failed");
            // The empty text lets setStatus use the text recorded by the failed validation, if
            // there is one.
            return setStatus(-1, "");
        }
    }
    uint8_t after = kNoTarget;
    if (options.count(TOKEN_AFTERLD) != 0) after = options.get(TOKEN_AFTERLD, 0)->getUCharValue();

    // One row per attempt, when the command gives sizes.
    auto appendRow = [&](uint64_t rowSize, int code, const char* status, const std::string& text, bool withText) {
        json::Object row;
        row[isOemTerminology() ? "LD" : "VD"] = json::String(sizeText(rowSize));
        row["ErrCd"] = json::Integer(code);
        row["Status"] = json::String(status);
        if (withText) row["Description"] = json::String(text);
        detailedStatusRows->append(row);
    };
    // Firmware text comes first, then the caller's wording for -2, which differs between the two
    // creation paths, then the general failure message.
    auto attemptText = [&](int code, const char* exposureText) -> std::string {
        if (code == 0) return "None";
        std::string fw = getfwerrordescription(code);
        if (!fw.empty()) return fw;
        if (code == -2) return exposureText;
        return message(16);
    };

    std::unique_ptr<VdId> newVd;
    int result = 0;
    uint32_t start = 0;
    if (group == nullptr) {
        uint8_t allowed = 0, piIneligible = 0;
        r = model->isNewVdOnFreshPdAllowed(&allowed, &piIneligible);
        debugLog(4, "configAllowed returns %d", r);
        if (r != 0) return setStatus(r, "");
        if (allowed != 1) return setStatus(11, "Configuration not allowed");
        r = cfgOnNewArray(controller, &newVd, cmd);
        debugLog(4, "cfgOnNewArray returns %d", r);
        // The first size is a number at this point, since REMAINING without a group has already
        // returned.
        if (sizes != 0)
            appendRow(static_cast<uint64_t>(options.get(TOKEN_SIZE, 0)->getInt64Value()), r,
                      r == 0 ? "Success" : "Failed", attemptText(r, "Failed while adding the configuration to OS"),
                      true);
        // Codes -2 and -3 do not stop the command: the remaining sizes are still tried, and the
        // code only shapes the final result.
        if (r != 0 && r != -2 && r != -3) return setStatus(r, "");
        result = r == -3 ? -1 : r;
        // The first size is used up, so the loop starts at the second. With one size or none it
        // does not run at all.
        start = 1;
    }

    const uint32_t count = sizes != 0 ? sizes : 1;
    for (uint32_t j = start; j < count; ++j) {
        uint64_t rowSize = 0;
        // The VD made before has changed the group and its free space, so the model is refreshed
        // and the drive list and group are looked up again before the next size is measured.
        if (j > 0) {
            debugLog(4, "Initializing RAID Manager");
            model->refresh();
            // Moves the insertion point to the VD just made, to keep the typed order. With AFTERLD
            // 3 and a first VD that gets target 5, the second size goes after 5.
            if (newVd != nullptr && after != kNoTarget) {
                VirtualDisk* previous = nullptr;
                if (model->getVd(newVd.get(), &previous) == 0 && previous != nullptr) {
                    VdId* id = dynamic_cast<VdId*>(previous->getId());
                    if (id != nullptr) after = static_cast<uint8_t>(id->getId());
                }
            }
            r = createUserPdList(controller, cmd);
            if (r != 0) return setStatus(r, "");
            group = nullptr;
            r = model->getDiskGroupOfSpans(userPdListListPtr_.get(), &group, uneven);
            if (r != 0) return setStatus(diskGroupCheckStatus(r), "");
            // After the first VD the drives must belong to a group, so finding none is a failure
            // here.
            if (group == nullptr) return setStatus(3, "");
            KeyValue* option = options.get(TOKEN_SIZE, j);
            if (option->getValueRef() == "REMAINING") {
                if (freeSpace512(group, &size) != 0) return setStatus(-1, "");
                debugLog(4, "AddVDCp::process second calculated givenSize: %lld", static_cast<long long>(size));
                remaining = 1;
            } else {
                size = static_cast<uint64_t>(option->getInt64Value());
            }
            debugLog(4, "Enter AddVDCp::process givenSize: %lld for index: %d", static_cast<long long>(size),
                     static_cast<int>(j));
            int v = validateUserGivenSize(controller, cmd, size, static_cast<uint16_t>(userDriveCount_), remaining);
            if (v != 0) {
                debugLog(3, "Exit AddVDCp::process as user given size validation failed");
                appendRow(size, v, "Failed due to invalid size", "", false);
                return setStatus(-1, "");
            }
            rowSize = size;
        } else {
            // The first size was worked out and validated before the loop; it is 0 when none was
            // given.
            rowSize = size;
        }
        uint8_t flag = 0;
        r = model->isNewVdOnFreeSpaceAllowed(group, &flag);
        debugLog(4, "configAllowedOnDg returns %d", r);
        // Here -1 means that the group has no free space; it ends the command without a row, while
        // other failures add one.
        if (r == -1)
            return setStatus(
                -1, std::string("No free space left on ") + Resource::getInstance()->getTerm(Resource::TERM_DG));
        if (r != 0) {
            appendRow(rowSize, r, "Failed", getfwerrordescription(r), true);
            return setStatus(r, "");
        }
        // Cleared only after its id has served as the insertion point. If the next creation hands
        // over no id, the following round keeps the old value of after.
        newVd.reset();
        r = cfgOnFreeSpace(controller, group, &newVd, j, after, cmd);
        debugLog(4, "cfgOnFreeSpace returns %d", r);
        if (sizes != 0)
            appendRow(rowSize, r, r == 0 ? "Success" : "Failed", attemptText(r, "Failed exposing to OS"), true);
        // Other codes end the command at once; VDs created in earlier rounds stay, as nothing here
        // removes them.
        if (r != 0 && r != -2 && r != -3) return setStatus(r, "");
        // A failed cache association outranks a failed exposure whatever the order: codes -2 then
        // -3, or -3 then -2, both end as -1. A later success does not reset the result.
        if (r == -3)
            result = -1;
        else if (r == -2 && result == 0)
            result = -2;
    }
    return setStatus(result, "");
}

// Drive, VD and drive-group selection of the RAID-family processors.
#include "dispatch/DriveListCp.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "command/CmdObject.h"
#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "log/DebugLog.h"
#include "log/DebugLogger.h"
#include "mfi/ExtEnclList.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

// Turns the drive, virtual-drive and drive-group options of a command into model objects, and
// checks such options before an operation acts on them. Selection matches the current model's
// drives to the enclosure and slot options and fills the caller's list; refused items become rows
// in detailedStatusRows, and overall failures go through handleOuput. The checks read the same
// model's lists: those that test membership answer 1 or 0, the validate ones 0 or -1. A
// drive-group number is a position in numberedGroups, so the group checks must share that
// numbering.
uint16_t value16(KeyValueQuery& options, uint16_t token, uint32_t n) {
    KeyValue* kv = options.get(token, n);
    return kv ? kv->getUShortValue() : 0;
}

// Only the first value is tested, so "all" counts only when it leads the option's values.
bool firstIsAll(KeyValueQuery& options, uint16_t token) {
    return options.count(token) > 0 && value16(options, token, 0) == TOKEN_OBJ_ALL;
}

// Keeps the order of first appearance: 5, 3, 5 gives 5, 3. One flag for each 16-bit value spares a
// search through the result.
std::vector<uint16_t> distinctValues16(KeyValueQuery& options, uint16_t token) {
    std::vector<uint16_t> values;
    std::vector<bool> seen(0x10000, false);
    const uint32_t count = options.count(token);
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t v = value16(options, token, i);
        if (seen[v]) continue;
        seen[v] = true;
        values.push_back(v);
    }
    return values;
}

namespace {

// The same number as kNoDevice with another meaning: this one is compared with enclosure ids, the
// other with device and target ids.
const uint16_t kDirectAttached = 65535;
const uint16_t kNoDevice = 0xFFFF;

// A null drive and a failed read both give kNoDevice, which the selection loops use to pass over a
// drive.
uint16_t deviceIdOf(PhysicalDevice* pd) {
    uint16_t id = kNoDevice;
    if (!pd || pd->getDeviceId(&id) != 0) return kNoDevice;
    return id;
}

// A failed read gives 0 and not 65535, so such a drive is not taken for a direct-attached one.
uint16_t enclOf(PhysicalDevice* pd) {
    uint16_t encl = 0;
    if (!pd || pd->getEnclDeviceId(&encl) != 0) return 0;
    return encl;
}

uint8_t slotOf(PhysicalDevice* pd) {
    uint8_t slot = 0;
    if (!pd || pd->getSlotNumber(&slot) != 0) return 0;
    return slot;
}

// Longer text is cut at 95 characters; the paths built here, such as /c0/e252/s3, stay far below
// that. Formats with fewer than three numbers ignore the extra arguments.
std::string formatText(const char* format, int a, int b = 0, int c = 0) {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), format, a, b, c);
    return buffer;
}

bool contains(const std::vector<uint16_t>& ids, uint16_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Looks at the group's first array only. firstArray is set before the virtual drives are read, so
// a caller can receive the array even when the result is null. It stays untouched when there is no
// array, so the caller must preset it to null.
VirtualDisk* firstVdOf(DiskGroup* group, Array** firstArray = nullptr) {
    ArrayList<Array*>* arrays = nullptr;
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (!group || group->getArrayList(&arrays) != 0 || !arrays || arrays->getCount() == 0 || !arrays->get(0))
        return nullptr;
    if (firstArray) *firstArray = arrays->get(0);
    if (arrays->get(0)->getVdList(&vds) != 0 || !vds || vds->getCount() == 0) return nullptr;
    return vds->get(0);
}

// An id that is not a VdId counts like a missing drive and gives kNoDevice.
uint16_t targetIdOf(VirtualDisk* vd) {
    VdId* id = vd ? dynamic_cast<VdId*>(vd->getId()) : nullptr;
    return id ? id->getTargetId() : kNoDevice;
}

// A failed read sorts the drive first as the first item and last as the second.
int compareDrivesByEnclSlot(const void* a, const void* b) {
    // The sort passes pointers to the list's elements, which are pointers themselves, hence the
    // double indirection.
    PhysicalDevice* first = *static_cast<PhysicalDevice* const*>(a);
    PhysicalDevice* second = *static_cast<PhysicalDevice* const*>(b);
    uint16_t enclA = 0, enclB = 0;
    uint8_t slotA = 0, slotB = 0;
    if (!first || first->getEnclSlot(&enclA, &slotA) != 0) return -1;
    if (!second || second->getEnclSlot(&enclB, &slotB) != 0) return 1;
    // The enclosure decides before the slot: enclosure 8 slot 9 comes before enclosure 252 slot 0,
    // and enclosure id 65535 comes last.
    if (enclA != enclB) return enclA < enclB ? -1 : 1;
    if (slotA != slotB) return slotA < slotB ? -1 : 1;
    return 0;
}

}  // namespace

void sortDrivesByEnclSlot(ArrayList<PhysicalDevice*>* drives) {
    // A list of fewer than two drives returns before any record is read, so callers cannot count
    // on this call to load records.
    if (drives == nullptr || drives->getCount() < 2) return;
    // The reads' lines written from memory carry the sort's time.
    if (DebugLogger::getDebugLevel() > 0) KeptLogLines::takeStamp();
    // A drive not read yet is read first, in the list's order: its reads never follow the order
    // the sort compares in.
    for (uint16_t i = 0; i < drives->getCount(); ++i)
        if (drives->get(i) != nullptr) drives->get(i)->readRecord();
    drives->sort(compareDrivesByEnclSlot);
}

std::string getDriveLegend() {
    return "DG=Arrays | Slot=Drive Bay No|VD=Virtual Drive/Logical Drive|EID=Enclosure Device ID";
}

// Both vectors are appended to, and only after both reads succeeded, so on failure they stay as
// the caller passed them. An entry whose id cannot be read is left out and the result is still 0.
int32_t DriveListCp::getEnclosureIds(CpController* cpController, std::vector<uint16_t>* complete,
                                     std::vector<uint16_t>* listed) {
    Controller* c = cpController != nullptr ? cpController->getController() : nullptr;
    ExtEnclList* list = c != nullptr ? ExtEnclList::getInstance(c) : nullptr;
    if (list == nullptr) return -1;
    int32_t status = list->extractCompleteEnclosureList(c);
    if (status == 0) status = list->extractEnclosureList(c, 0);
    if (status != 0) return status;
    uint16_t id = 0;
    for (uint8_t i = 0; i < list->getCompleteCount(); ++i)
        if (list->getCompleteEnclDeviceId(i, &id) == 0) complete->push_back(id);
    for (uint8_t i = 0; i < list->getCount(); ++i)
        if (list->getEnclDeviceId(i, &id) == 0) listed->push_back(id);
    return 0;
}

// The code alone decides Status: any value but 0, positive or negative, is a Failure. The message
// is stored either way.
void DriveListCp::addDriveStatusRow(const std::string& path, const std::string& message, int errorCode) {
    json::Object row;
    row["Drive"] = json::String(path);
    row["Status"] = json::String(errorCode != 0 ? "Failure" : "Success");
    row["ErrCd"] = json::Integer(errorCode);
    row["ErrMsg"] = json::String(message);
    detailedStatusRows->append(row);
}

// The first enclosure value chooses between the direct-attached and the enclosure path. The result
// is 0 with drives in out, kControllerBusy when a selected drive stayed unread, -1 when nothing
// was selected or missing drives were collected, or the status of a failed enclosure read. out can
// hold drives although the result is not 0. Its pointers are those of the model's drive list, not
// copies.
int DriveListCp::extractDriveList(CpController* cpController, CmdObject* cmd, ArrayList<PhysicalDevice*>* out,
                                  List<EnclSlotId*>* missing) {
    debugLog(3, "Entering VWCliRootCp::extractDriveList");
    RaidManager* model = currentRaidManager;
    ArrayList<PhysicalDevice*>* drives = nullptr;
    // A missing model or argument becomes -1 here, so the test below handles it together with a
    // failed read.
    const int32_t listStatus = model && cmd && out ? model->getPdList(&drives) : -1;
    // Drives whose records answered busy are not in the list: each selected one answers busy in
    // its row, and the selection answers busy with the drives read.
    const std::vector<EnclSlotId> unread =
        listStatus == cpaccess::kControllerBusy && drives ? model->getUnreadPds() : std::vector<EnclSlotId>();
    // A busy list read goes on only if the model can name the drives it could not read; any other
    // failure ends the selection.
    if ((listStatus != 0 && unread.empty()) || !drives) return -1;
    if (drives->getCount() == 0 && unread.empty()) {
        debugLog(4, "VWCliRootCp::extractDriveList Drives are not connected to controller");
        return -1;
    }
    // Sorts the list that getPdList handed out, so the all-slots loops below meet the drives in
    // enclosure and slot order.
    sortDrivesByEnclSlot(drives);

    KeyValueQuery options(cmd->getKeyValueList());
    // Duplicates are dropped so that a slot named twice is selected or reported once.
    const std::vector<uint16_t> slots = distinctValues16(options, TOKEN_OBJ_SLOT);
    const uint32_t enclCount = options.count(TOKEN_OBJ_ENCLOSURE);
    const bool allSlots = firstIsAll(options, TOKEN_OBJ_SLOT);
    const bool allEnclosures = firstIsAll(options, TOKEN_OBJ_ENCLOSURE);
    // Without an enclosure option this is 0: the enclosure path is taken, finds no enclosure to
    // walk and ends with "No drive found!".
    const uint16_t firstEncl = enclCount ? value16(options, TOKEN_OBJ_ENCLOSURE, 0) : 0;
    // Missing drives go to the caller's list in error-counter commands; rows otherwise.
    const bool collectMissing = options.count(TOKEN_ERRORCOUNTERS) > 0 && missing != nullptr;
    const int ctrl = getCurrentCtrlId();
    // Turns to -1 once a missing drive went to the caller's list. It is tested before
    // unreadSelected, so it outranks the busy answer.
    int remembered = 0;
    bool unreadSelected = false;

    // Answers busy for a selected drive whose record stayed unread; false when there is none there.
    auto reportUnread = [&](uint16_t encl, uint8_t slot, const std::string& path) {
        // Both enclosure and slot must match. On true the drive has its busy row, and the caller
        // must skip its own lookup or the drive would get a second answer.
        for (const EnclSlotId& u : unread) {
            if (u.getEnclId() != encl || u.getSlotId() != slot) continue;
            addDriveStatusRow(path, cpaccess::kControllerBusyText, cpaccess::kControllerBusy);
            unreadSelected = true;
            return true;
        }
        return false;
    };
    // Serves the all-slots forms, where no slot numbers are given to look up, by walking the
    // unread drives of one enclosure. A direct-attached path has no enclosure part: /c0/s4 as
    // against /c0/e252/s4.
    auto reportUnreadOf = [&](uint16_t encl) {
        for (const EnclSlotId& u : unread)
            if (u.getEnclId() == encl)
                reportUnread(encl, u.getSlotId(),
                             encl == kDirectAttached ? formatText("/c%d/s%d", ctrl, u.getSlotId())
                                                     : formatText("/c%d/e%d/s%d", ctrl, encl, u.getSlotId()));
    };
    // The end of a selection that met unread drives: the drives read, and busy.
    auto unreadEnd = [&]() {
        sortDrivesByEnclSlot(out);
        return cpaccess::kControllerBusy;
    };

    // When collecting, no row is written: the address goes to the caller's list as a new object
    // that nothing here deletes.
    auto reportMissing = [&](uint16_t encl, uint8_t slot, const std::string& path) {
        if (collectMissing) {
            missing->add(new EnclSlotId(encl, slot));
            remembered = -1;
        } else {
            addDriveStatusRow(path, "Drive not found", -1);
        }
    };

    // 65535 as the first enclosure value sends the whole command down this branch, which returns
    // on every path; further enclosure values are not looked at.
    if (firstEncl == kDirectAttached) {
        debugLog(4, "VWCliRootCp::extractDriveList procssing Direct Attached drives - allslots=%d", allSlots ? 1 : 0);
        if (allSlots) {
            for (uint16_t i = 0; i < drives->getCount(); ++i)
                if (enclOf(drives->get(i)) == 0xFFFF && deviceIdOf(drives->get(i)) != kNoDevice)
                    out->add(drives->get(i));
            reportUnreadOf(kDirectAttached);
        } else {
            for (uint16_t slotValue : slots) {
                uint8_t slot = static_cast<uint8_t>(slotValue);
                // Unread drives are tested first because they are not in the drive list and would
                // otherwise be reported as not found.
                if (reportUnread(kDirectAttached, slot, formatText("/c%d/s%d", ctrl, slot))) continue;
                bool matched = false;
                for (uint16_t i = 0; i < drives->getCount(); ++i) {
                    PhysicalDevice* pd = drives->get(i);
                    if (enclOf(pd) == 0xFFFF && slotOf(pd) == slot && deviceIdOf(pd) != kNoDevice) {
                        out->add(pd);
                        matched = true;
                    }
                }
                if (!matched) reportMissing(kDirectAttached, slot, formatText("/c%d/s%d", ctrl, slot));
            }
            // The drives that were found are already in out and stay there beside the collected
            // missing ones.
            if (remembered != 0) return remembered;
        }
        // Must come before the empty test: a selection of unread drives alone leaves out empty,
        // yet has to answer busy and not "No drive found!".
        if (unreadSelected) return unreadEnd();
        if (out->getCount() == 0) {
            // Named slots already have a row each from reportMissing; only the all-slots form
            // still needs one.
            if (allSlots) addDriveStatusRow(formatText("/c%d/sALL", ctrl), "Drives not found", -1);
            handleOuput(1, "No drive found!");
            return -1;
        }
        return 0;
    }

    // The two lists answer different questions: complete says whether an enclosure exists, listed
    // whether a slot without a drive in it is reported.
    std::vector<uint16_t> complete, listed;
    const int32_t enclosureStatus = getEnclosureIds(cpController, &complete, &listed);
    // A controller that answered busy (or with a record its reply did not fill) has not said which
    // enclosures it holds: no enclosure is "not found", the command answers busy and keeps its code.
    if (enclosureStatus == cpaccess::kControllerBusy) {
        handleOuput(cpaccess::kControllerBusy, cpaccess::kControllerBusyText);
        return cpaccess::kControllerBusy;
    }
    // Nor has one whose enclosure lists could not be read: the command fails with that status.
    if (enclosureStatus != 0) {
        handleOuput(enclosureStatus, cpaccess::statusText(enclosureStatus, "Failed to get Enclosure Information"));
        return enclosureStatus;
    }
    std::vector<uint16_t> enclosures = distinctValues16(options, TOKEN_OBJ_ENCLOSURE);
    debugLog(4, "VWCliRootCp::extractDriveList allEnclosures=%d allSlots=%d", allEnclosures ? 1 : 0, allSlots ? 1 : 0);
    if (allEnclosures) {
        // The first value is the "all" token and no enclosure id, so it must go before the real
        // ids are appended. With enclosures 8 and 252 present, a lone "all" becomes 8, 252.
        enclosures.erase(enclosures.begin());
        enclosures.insert(enclosures.end(), complete.begin(), complete.end());
    }

    for (uint16_t encl : enclosures) {
        const bool found = contains(complete, encl);
        const std::string notFound = formatText("Enclosure %d not found", encl);
        // All slots of an unknown enclosure share one row, such as /c0/e7/sALL. Named slots get
        // one row each further down: slots 1 and 2 give /c0/e7/s1 and /c0/e7/s2.
        if (!found && allSlots) {
            addDriveStatusRow(formatText("/c%d/e%d/sALL", ctrl, encl), notFound, -1);
            continue;
        }
        debugLog(4, "VWCliRootCp::extractDriveList adding drives of enclId=%d to the list", encl);
        if (allSlots) {
            for (uint16_t i = 0; i < drives->getCount(); ++i)
                if (enclOf(drives->get(i)) == encl && deviceIdOf(drives->get(i)) != kNoDevice) out->add(drives->get(i));
            reportUnreadOf(encl);
            continue;
        }
        for (uint16_t slotValue : slots) {
            uint8_t slot = static_cast<uint8_t>(slotValue);
            const std::string path = formatText("/c%d/e%d/s%d", ctrl, encl, slot);
            if (!found) {
                addDriveStatusRow(path, notFound, -1);
                continue;
            }
            if (reportUnread(encl, slot, path)) continue;
            EnclSlotId address(encl, slot);
            // A named slot is looked up by its address instead of by walking the list. If it holds
            // no drive, it is reported only when the enclosure is in listed; otherwise it adds
            // neither drive nor row.
            PhysicalDevice* pd = model->getPd(&address);
            if (pd)
                out->add(pd);
            else if (contains(listed, encl))
                reportMissing(encl, slot, path);
        }
    }

    // The caller gets both lists along with the -1: the drives found, sorted, and the addresses
    // that were missing.
    if (remembered != 0 && collectMissing) {
        sortDrivesByEnclSlot(out);
        return remembered;
    }
    // As in the direct-attached branch, busy has to be answered before the empty test.
    if (unreadSelected) return unreadEnd();
    if (out->getCount() == 0) {
        handleOuput(1, "No drive found!");
        return -1;
    }
    // Drives were added in the order the enclosures and slots were named, so a command naming 252
    // before 8 still needs this sort.
    sortDrivesByEnclSlot(out);
    return 0;
}

// Fills the caller's row without appending it. vdFlag outranks epdFlag in choosing the number's
// key, and JBOD is what remains when both are false. On success errorText is dropped and ErrMsg
// becomes "-".
void DriveListCp::crtDtldStatusForLdOp(uint8_t ldNumber, const std::string& operation, int errorCode,
                                       const std::string& errorText, json::Object& row, bool vdFlag, bool epdFlag) {
    debugLog(3, "Entering VWCliRootCp::crtDtldStatusForLdOp ldnumber=%d", ldNumber);
    row[vdFlag ? "VD" : (epdFlag ? "EPD" : "JBOD")] = json::Integer(ldNumber);
    row["Operation"] = json::String(operation.empty() ? "-" : operation);
    row["Status"] = json::String(errorCode != 0 ? "Failed" : "Success");
    row["ErrCd"] = json::Integer(errorCode);
    row["ErrMsg"] = json::String(errorCode != 0 ? errorText : "-");
}

// Finds out which kind of volume the options name and whether "all" has anything to act on. Both
// flags are set before the first return, so the caller can read them after a failure too. Numbers
// named one by one are not checked here; GivenVdsValid does that.
int DriveListCp::validateVDorEPDList(CpController*, KeyValueQuery& options, const std::string& operation, bool* vdFlag,
                                     bool* allFlag) {
    debugLog(3, "Entering VWCliRootCp::validateVDorEPDList");
    // Only the wording of the messages depends on this; EPD and JBOD volumes are counted together
    // below.
    const std::string kind = options.count(TOKEN_OBJ_JBOD) ? "JBOD" : "EPD";
    *vdFlag = options.count(TOKEN_OBJ_VD) > 0;
    *allFlag = firstIsAll(options, *vdFlag ? TOKEN_OBJ_VD : TOKEN_OBJ_EPD);
    const std::string failed = operation + " " + (*vdFlag ? std::string("VD") : kind) + " operation failed";
    RaidManager* model = currentRaidManager;
    if (!model) {
        handleOuput(-1, failed);
        return -1;
    }
    // The adapter is not used further down; the read is made for its status, which has its own
    // failure text.
    Adapter* adapter = nullptr;
    if (model->getAdapter(&adapter) != 0) {
        handleOuput(-1, "Failed to communicate with the Controller.");
        return -1;
    }
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (model->getVdList(&vds) != 0 || !vds) {
        handleOuput(-1, failed);
        return -1;
    }
    model->sortVdList(vds);
    // One list holds EPD volumes and the other virtual drives, so they are counted apart: with two
    // EPDs and nothing else, "all" VDs has nothing to act on.
    int epds = 0, others = 0;
    for (uint16_t i = 0; i < vds->getCount(); ++i) {
        if (!vds->get(i)) continue;
        if (vds->get(i)->isVolumeEPD())
            ++epds;
        else
            ++others;
    }
    debugLog(4, "VWCliRootCp::validateVDorEPDList vdCnt=%d epdCnt=%d isAllTkn=%d", others, epds, *allFlag ? 1 : 0);
    // Nothing configured is reported with code 0, yet the result is -1 so that the caller can tell
    // there is nothing to go on with.
    if (*vdFlag && *allFlag && others == 0) {
        handleOuput(0, Resource::getInstance()->getMessage(2));
        return -1;
    }
    if (!*vdFlag && *allFlag && epds == 0) {
        handleOuput(0, "No " + kind + "s have been configured");
        return -1;
    }
    return 0;
}

// Returns 0 when the volume is of the kind asked for, else -1. noRow suppresses the status row but
// not the -1. A null vd counts as no EPD, so it passes when a VD was asked for.
int DriveListCp::validateIsVDorEPD(VirtualDisk* vd, bool userAskedForVd, const std::string& operation, bool noRow,
                                   uint16_t ldNumber, bool epdFlag) {
    const bool isEpd = vd && vd->isVolumeEPD();
    debugLog(3, "Entering VWCliRootCp::validateIsVDorEPD ldNumber=%d isEPD=%d isUserReqisVD=%d", ldNumber,
             isEpd ? 1 : 0, userAskedForVd ? 1 : 0);
    // The two flags differ exactly when the kind fits: an EPD (true) not asked for as a VD
    // (false), or a VD (false) asked for as one (true). Equal flags are the mismatch.
    if (isEpd != userAskedForVd) return 0;
    if (!noRow) {
        // On a mismatch isEpd also tells what the user asked for: true means a VD was named. The
        // text therefore names the kind asked for, not the kind found.
        const char* message = isEpd ? "Invalid VD number" : (epdFlag ? "Invalid EPD number" : "Invalid JBOD number");
        json::Object row;
        crtDtldStatusForLdOp(static_cast<uint8_t>(ldNumber), operation, -1, message, row, userAskedForVd, epdFlag);
        detailedStatusRows->append(row);
    }
    return -1;
}

// Codes outside 1 to 254, such as 0 and -1, and codes without an entry all give an empty text.
// Callers test for that to fall back on their own wording.
std::string DriveListCp::getfwerrordescription(int code) {
    if (!isOemTerminology()) debugLog(3, "Entering VWCliRootCp::getfwerrordescription error=%d", code);
    if (code < 1 || code > 254) return std::string();
    const char* found = cpaccess::firmwareStatusText(static_cast<unsigned>(code), isOemTerminology());
    return found ? found : std::string();
}

// Chooses one description, stores it with the code through setError and returns the code
// unchanged, so a caller can return the result directly. succeeded and failed are used only when
// nothing more specific is found.
int DriveListCp::recordStatus(int code, const std::string& text, const std::string& succeeded,
                              const std::string& failed) {
    std::string description = text;
    if (code == 0) {
        if (description.empty()) description = succeeded;
    } else if (description.empty()) {
        // An error recorded earlier is more specific than the general texts, so its text is kept
        // and stored again under the new code. It is read before setError replaces it.
        if (lastErrorCode != 0 && !errorText->empty()) {
            description = *errorText;
        } else {
            description = getfwerrordescription(code);
            if (description.empty()) description = failed;
        }
    } else {
        // A firmware text outranks the caller's own. For code -1 the lookup is empty and the
        // caller's text stays.
        std::string firmware = getfwerrordescription(code);
        if (!firmware.empty()) description = firmware;
    }
    setError(code, description);
    return code;
}

// The "all" token is not expanded here: only a value equal to the drive's target id matches.
int DriveListCp::isVdInUsrList(VirtualDisk* vd, KeyValueQuery& options) {
    debugLog(3, "Entering VWCliRootCp::isVdInUsrList");
    const uint16_t target = targetIdOf(vd);
    for (uint32_t i = 0; i < options.count(TOKEN_OBJ_VD); ++i)
        if (value16(options, TOKEN_OBJ_VD, i) == target) return 1;
    return 0;
}

// Naming no drive, or "all", counts as valid. Otherwise one absent drive makes the whole answer 0.
// Slots and enclosures are paired by position: the second slot value is looked up in the second
// enclosure value.
int DriveListCp::GivenPdsValid(KeyValueQuery& options) {
    debugLog(3, "Entering VWCliRootCp::GivenPdsValid");
    if (options.count(TOKEN_OBJ_PD) == 0 || firstIsAll(options, TOKEN_OBJ_PD)) return 1;
    RaidManager* model = currentRaidManager;
    ArrayList<PhysicalDevice*>* drives = nullptr;
    // A failed list read needs no return of its own: without a list no drive is found present, and
    // the loop answers 0.
    if (!model || model->getPdList(&drives) != 0) drives = nullptr;
    for (uint32_t i = 0; i < options.count(TOKEN_OBJ_PD); ++i) {
        const uint16_t slot = value16(options, TOKEN_OBJ_PD, i);
        // A drive without its enclosure option cannot be looked up: it counts as absent.
        KeyValue* enclOption = options.get(TOKEN_OBJ_ENCLOSURE, i);
        const uint16_t encl = enclOption ? enclOption->getUShortValue() : 0;
        EnclSlotId address(encl, static_cast<uint8_t>(slot));
        PhysicalDevice* pd = (model && enclOption) ? model->getPd(&address) : nullptr;
        // The address lookup alone is not enough: the device id found must also occur in the
        // model's drive list.
        bool present = false;
        const uint16_t id = deviceIdOf(pd);
        for (uint16_t d = 0; pd && drives && d < drives->getCount() && !present; ++d)
            present = deviceIdOf(drives->get(d)) == id;
        debugLog(4, "VWCliRootCp::GivenPdsValid ex:sx=E%d:S%d %s ", encl, slot, present ? "present" : "not-present");
        if (!present) return 0;
    }
    return 1;
}

// Each value must name an existing volume of the kind asked for, so an EPD's number given as a VD
// makes the answer 0. No value, or "all", is valid without reading the list.
int DriveListCp::GivenVdsValid(KeyValueQuery& options, bool vdFlag) {
    debugLog(3, "Entering VWCliRootCp::GivenVdsValid isVD=%d", vdFlag ? 1 : 0);
    const uint16_t token = vdFlag ? TOKEN_OBJ_VD : TOKEN_OBJ_EPD;
    if (options.count(token) == 0 || firstIsAll(options, token)) return 1;
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (!currentRaidManager || currentRaidManager->getVdList(&vds) != 0 || !vds) return 0;
    for (uint32_t i = 0; i < options.count(token); ++i) {
        const uint16_t wanted = value16(options, token, i);
        bool named = false;
        for (uint16_t v = 0; v < vds->getCount() && !named; ++v)
            named = vds->get(v) && targetIdOf(vds->get(v)) == wanted && (vds->get(v)->isVolumeEPD() != 0) != vdFlag;
        if (!named) return 0;
    }
    return 1;
}

// Defines what a drive-group number means in the options: the position in this vector. A group
// without a virtual drive, or whose first one is an EPD, takes no number. If the second of three
// groups is an EPD's, the third is number 1. A failed read gives an empty vector, which puts every
// number out of range.
std::vector<DiskGroup*> DriveListCp::numberedGroups() {
    std::vector<DiskGroup*> numbered;
    ArrayList<DiskGroup*>* groups = nullptr;
    if (!currentRaidManager || currentRaidManager->getDiskGroupList(&groups) != 0 || !groups) return numbered;
    for (uint16_t i = 0; i < groups->getCount(); ++i) {
        VirtualDisk* first = firstVdOf(groups->get(i));
        if (first && !first->isVolumeEPD()) numbered.push_back(groups->get(i));
    }
    return numbered;
}

// Compares numbers only; it neither expands "all" nor asks whether the group exists.
int DriveListCp::isDgInGivenDgList(uint16_t dg, KeyValueQuery& options) {
    debugLog(3, "Entering VWCliRootCp::isDgInGivenDgList dg=%d", dg);
    for (uint32_t i = 0; i < options.count(TOKEN_OBJ_DG); ++i)
        if (value16(options, TOKEN_OBJ_DG, i) == dg) return 1;
    return 0;
}

// "all" answers 1 at once, without looking for the drive in a group. Otherwise each named group is
// searched through the virtual drives of its first array.
int DriveListCp::isVdInGivenDgList(VirtualDisk* vd, KeyValueQuery& options) {
    debugLog(3, "Entering VWCliRootCp::isVdInGivenDgList");
    if (firstIsAll(options, TOKEN_OBJ_DG)) return 1;
    const std::vector<DiskGroup*> groups = numberedGroups();
    const uint16_t target = targetIdOf(vd);
    for (uint32_t i = 0; i < options.count(TOKEN_OBJ_DG); ++i) {
        const uint16_t index = value16(options, TOKEN_OBJ_DG, i);
        // A number past the last group is passed over, so the other numbers can still match.
        if (index >= groups.size()) continue;
        Array* firstArray = nullptr;
        VirtualDisk* first = firstVdOf(groups[index], &firstArray);
        ArrayList<VirtualDisk*>* vds = nullptr;
        // A failed read ends the search with 0, while an empty list only moves on to the next
        // group.
        if (!firstArray || firstArray->getVdList(&vds) != 0 || !vds) return 0;
        if (!first || first->isVolumeEPD()) continue;
        for (uint16_t v = 0; v < vds->getCount(); ++v)
            if (vds->get(v) && targetIdOf(vds->get(v)) == target) return 1;
    }
    debugLog(4, "VWCliRootCp::isVdInGivenDgList given vd=%d is not present", target);
    return 0;
}

// Unlike the virtual-drive check, "all" still searches here, because a drive may belong to no
// numbered group. The arrays of a group are searched one by one, not just the first.
int DriveListCp::isPdInGivenDgList(PhysicalDevice* pd, KeyValueQuery& options) {
    debugLog(3, "Entering VWCliRootCp::isPdInGivenDgList");
    const bool all = firstIsAll(options, TOKEN_OBJ_DG);
    const uint16_t id = deviceIdOf(pd);
    debugLog(4, "VWCliRootCp::isPdInGivenDgList for pdDeviceid=%d dgAll=%d", id, all ? 1 : 0);
    const std::vector<DiskGroup*> groups = numberedGroups();
    std::vector<DiskGroup*> searched;
    if (all) {
        searched = groups;
    } else {
        for (uint32_t i = 0; i < options.count(TOKEN_OBJ_DG); ++i) {
            const uint16_t index = value16(options, TOKEN_OBJ_DG, i);
            if (index < groups.size()) searched.push_back(groups[index]);
        }
    }
    for (DiskGroup* group : searched) {
        ArrayList<Array*>* arrays = nullptr;
        // A group whose arrays cannot be read ends the search with 0; an array whose drives cannot
        // be read is only skipped.
        if (group->getArrayList(&arrays) != 0 || !arrays) return 0;
        for (uint16_t a = 0; a < arrays->getCount(); ++a) {
            ArrayList<PhysicalDevice*>* pds = nullptr;
            if (!arrays->get(a) || arrays->get(a)->getPdList(&pds) != 0) continue;
            // kNoDevice is ruled out because two drives with unreadable ids would otherwise
            // compare as the same drive.
            for (uint16_t p = 0; p < pds->getCount(); ++p)
                if (deviceIdOf(pds->get(p)) == id && id != kNoDevice) return 1;
        }
    }
    return 0;
}

// "Response Data" appears only when there is some. Both parts are copied into a local answer, so
// the caller's objects stay usable after it is moved to printJson.
void DriveListCp::printResponse(const json::Object& status, const json::Object& data) {
    json::Object answer;
    answer["Command Status"] = status;
    if (!data.empty()) answer["Response Data"] = data;
    printJson(std::move(answer));
}

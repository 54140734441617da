// The controller model: snapshot, look-ups and the checks configuration commands ask.
#include "model/SnapShotRaidManager.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "access/BusyWatch.h"
#include "access/Controller.h"
#include "access/SolError.h"
#include "firmware/FwStatus.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RmCfg.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

namespace {

// Answered when the lists stand but leave out drives whose records could not be read; the lists
// can still be used.
const int32_t kBusy = VX_STAT_BUSY;

// Recorded as the framework's last error when the VD limit refuses a new VD.
const int32_t kVdLimitError = 0x0201001A;

// Copies pointers only, so both lists name the same drive elements; a null source list adds
// nothing.
void appendAll(ArrayList<PhysicalDevice*>* to, ArrayList<PhysicalDevice*>* from) {
    for (uint16_t i = 0; from && i < from->getCount(); ++i) to->add(from->get(i));
}

// Compares element addresses, not device ids; two nulls do not count as the same drive.
bool sameDrive(PhysicalDevice* a, PhysicalDevice* b) { return a && a == b; }

// A configuration list of the snapshot; without one, the status of the refresh that failed before
// its lists were whole, else -1.
template <typename T>
int32_t listOf(RmCfg* cfg, ArrayList<T*>* (RmCfg::*get)() const, int32_t failure, ArrayList<T*>** out) {
    if (!cfg) return failure != 0 ? failure : -1;
    *out = (cfg->*get)();
    return 0;
}

typedef int32_t (RmData::*DriveListRead)(ArrayList<PhysicalDevice*>**);

}  // namespace

// A field of the snapshot, read from the source when it is empty; a failed read leaves it empty.
template <typename T>
int32_t SnapShotRaidManager::fillOnce(T*& field, int32_t (RmData::*read)(T**), T** out) {
    if (!field) {
        int32_t status = (getSource()->*read)(&field);
        // The read writes straight into the field, so it is nulled on failure; otherwise the next
        // call would take what was left there for a cached answer.
        if (status != 0) {
            field = nullptr;
            return status;
        }
    }
    *out = field;
    return 0;
}

// The cached drive list while the model holds a snapshot; the source's answer otherwise.
int32_t SnapShotRaidManager::cachedOr(RmCfg* cfg, ArrayList<PhysicalDevice*>* cached, DriveListRead read,
                                      bool ownsDrives, ArrayList<PhysicalDevice*>** out) {
    // The configuration decides, not the list. getRmCfg and createRmCfgFromData can set a
    // configuration without reading the drive lists, so the answer can be 0 with a null list and
    // callers must test the pointer too.
    if (cfg) {
        *out = cached;
        return 0;
    }
    ArrayList<PhysicalDevice*>* list = nullptr;
    int32_t status = (getSource()->*read)(&list);
    // Held even when the read failed, so that the destructor frees it. Each call without a
    // snapshot adds another list, and all of them live until the model goes.
    if (list != nullptr) heldLists.push_back(HeldList{list, ownsDrives});
    if (status == 0) *out = list;
    return status;
}

// dropSnapshot moves the current snapshot into retired, so it has to run before retired is
// cleared. Deleting a configuration unlinks its arrays from their drives, so those drive elements
// must still exist here.
SnapShotRaidManager::~SnapShotRaidManager() {
    dropSnapshot();
    retired.clear();
    for (HeldList& held : heldLists) {
        // Drives are deleted only for lists that brought new elements; in the other lists they
        // belong to the source, and deleting them here would free them twice.
        for (uint16_t i = 0; held.ownsDrives && i < held.list->getCount(); ++i) delete held.list->get(i);
        delete held.list;
    }
}

// The caller that asked for the snapshot may still hold its lists, its configuration and its
// adapter: they are kept until the model goes (the drives they name are the source's, which keeps
// them as long as it lives).
void SnapShotRaidManager::dropSnapshot() {
    dropPlaceWalkMemo();
    snapshotWhole = false;
    // The indexes point into the lists being retired, so they are dropped together with them; a
    // null vdIndexed makes findVd build its index again.
    pdIndex.reset();
    vdIndex.clear();
    vdIndexed = nullptr;
    for (ArrayList<PhysicalDevice*>** list : {&allPds, &uncfgPds, &systemPds, &recordedJbods}) {
        retired.keep(*list);
        *list = nullptr;
    }
    // readSystemPds only ever sets this to false, so it has to go back to true before each
    // rebuild.
    jbodsListed = true;
    retired.keep(rmCfg);
    rmCfg = nullptr;
    retired.keep(adapter);
    adapter = nullptr;
}

// Packs two facts into a class from 0 to 3: bit 1 is set when media is not 0, bit 0 when the
// interface is not 2. Media 1 on interface 2 gives 2, media 0 on interface 3 gives 1. A value the
// drive does not fill in stays 255 and sets its bit.
uint8_t SnapShotRaidManager::driveClass(PhysicalDevice* pd) {
    uint8_t interface = 255, media = 255;
    pd->getDeviceInterface(&interface);
    pd->getPhyDeviceType(&media);
    return static_cast<uint8_t>((media != 0 ? 2 : 0) + (interface != 2 ? 1 : 0));
}

int32_t SnapShotRaidManager::refresh() {
    Controller* controller = getController();
    // takeKeepRequest stands first so that it is called at every refresh, even when the snapshot
    // cannot be kept. Keeping needs the request, a whole snapshot and an unchanged change count; a
    // kept snapshot that lacks unread drives answers busy again.
    if (takeKeepRequest() && snapshotWhole && controller && controller->getChangeCount() == snapshotChanges)
        return unreadRecords() ? kBusy : 0;
    // The status settles what readers see. With 0, or busy with all lists present, the snapshot is
    // whole. If getRmCfg fails with 5, rmCfg is null, the snapshot is not whole, listsFailure
    // becomes 5 and getPdList answers 5 until a later refresh.
    int32_t status = rebuild();
    // Lists that left out only drives whose records answered busy stand, answering busy.
    snapshotWhole = (status == 0 || unreadRecords()) && adapter && uncfgPds && systemPds && rmCfg;
    // Any other list that could not be read leaves the model without its drive lists: the source's
    // would show what the failed read withheld (a member outside its group, a JBOD the JBOD list
    // did not name).
    listsFailure = status != 0 && !snapshotWhole ? status : 0;
    // Recorded after a failed rebuild as well, since getDiskGroupList compares it to decide
    // whether trying again can bring another result.
    snapshotChanges = controller ? controller->getChangeCount() : 0;
    return status;
}

// The source starts this record afresh at each initialize, so it describes the drives missing from
// the latest rebuild.
bool SnapShotRaidManager::unreadRecords() const { return !getSource()->getUnreadPds().empty(); }

// The order matters: the old snapshot goes first, initialize then makes the new drive elements,
// and the adapter is read before the lists so that readSystemPds finds it cached when it asks
// about JBOD support.
int32_t SnapShotRaidManager::rebuild() {
    dropSnapshot();
    // Every drive element comes from the drive list read here: without it no list can be built.
    int32_t status = getSource()->initialize();
    if (status != 0) return status;
    status = getSource()->createAdapter(&adapter);
    if (status != 0) {
        adapter = nullptr;
        return status;
    }
    status = readLists();
    // The mixing rules depend on the adapter alone, so they are set even when a list failed; the
    // status of the lists is still what is returned.
    if (adapter) {
        uint8_t hddSsd = 0, ssdInterface = 0, hddInterface = 0;
        // A flag that cannot be read counts as 0, so a failed read never permits a mix.
        if (adapter->isAllowHDDSSDMix(&hddSsd) != 0) hddSsd = 0;
        if (adapter->isAllowMixInLd(&hddInterface) != 0) hddInterface = 0;
        if (adapter->isAllowSSDMixInLd(&ssdInterface) != 0) ssdInterface = 0;
        // The SSD flag goes in before the HDD one, the reverse of the order in which the two are
        // read above.
        mixMatrix.set(hddSsd, ssdInterface, hddInterface);
    }
    return status;
}

// The drive lists and the configuration, in the order the all-drive list holds their drives; the
// first failed read ends it with its status. Drives whose records answered busy are left out of
// lists that go on: the lists stand, and the refresh answers busy.
int32_t SnapShotRaidManager::readLists() {
    int32_t status = getSource()->getUncfgPdList(&uncfgPds);
    // Busy is tolerated only when a list came with it; busy without a list is an ordinary failure
    // and ends the read.
    bool unread = status == VX_STAT_BUSY && uncfgPds;
    if (status != 0 && !unread) {
        uncfgPds = nullptr;
        return status;
    }
    allPds = new ArrayList<PhysicalDevice*>(4);
    appendAll(allPds, uncfgPds);
    status = readJbodList();
    unread = unread || (status == VX_STAT_BUSY && systemPds);
    if (status != 0 && !unread) return status;
    appendAll(allPds, systemPds);
    // Filled only when readSystemPds fell back to the drives' own records. systemPds is then an
    // empty list, so the two never add the same drive twice.
    appendAll(allPds, recordedJbods);
    status = getSource()->getRmCfg(&rmCfg);
    if (status != 0) {
        rmCfg = nullptr;
        return status;
    }
    ArrayList<Array*>* arrays = rmCfg->getArrayList();
    // Array members come last, so look-ups that walk allPds meet unconfigured and JBOD drives
    // first.
    for (uint16_t i = 0; arrays && i < arrays->getCount(); ++i) appendPresentMembers(arrays->get(i));
    // Busy is reported only here, after the configuration and the array members have been read, so
    // that the lists are as full as they can be.
    return unread ? kBusy : 0;
}

int32_t SnapShotRaidManager::readJbodList() { return readSystemPds(&systemPds, &recordedJbods, &jbodsListed); }

// A JBOD list the firmware does not know, or any failure of it on a controller without JBOD
// support, which needs none, lists no JBOD: *listed comes back empty, and the drives the drive
// list names in the JBOD state come back in *recorded from their own records, *fromList false. Such
// a list that answered busy leaves the command's answer as it was. Other failures keep their status.
int32_t SnapShotRaidManager::readSystemPds(ArrayList<PhysicalDevice*>** listed, ArrayList<PhysicalDevice*>** recorded,
                                           bool* fromList) {
    // The mark has to precede the list read, because the rewind further down goes back to it.
    const BusyWatch::Mark mark = BusyWatch::mark();
    const int32_t status = getSource()->getSystemPdList(listed);
    if (status == 0 || (status == kBusy && *listed)) return status;
    *listed = nullptr;
    Adapter* own = nullptr;
    uint32_t supported = 1;
    // Each step has to succeed and the flag has to read 0; if the adapter or the flag cannot be
    // had, this stays false and the list's own failure is kept. getAdapter reads the adapter from
    // the source when none is cached.
    const bool noJbodSupport = getAdapter(&own) == 0 && own && own->isJBODSupported(&supported) == 0 && supported == 0;
    if (status != VX_STAT_INVALID_OPCODE && status != VX_STAT_NOT_SUPPORTED && !noJbodSupport) return status;
    BusyWatch::rewind(mark);
    *fromList = false;
    *listed = new ArrayList<PhysicalDevice*>(4);
    // From here the status is that of the record scan; the list's own failure is forgotten, and
    // *listed stays an empty list rather than null.
    return getSource()->getRecordedJbodList(recorded);
}

// The array's drives in row order; a missing row has no drive behind it and is left out.
void SnapShotRaidManager::appendPresentMembers(Array* array) {
    ArrayList<PhysicalDevice*>* pds = nullptr;
    if (!array || array->getPdList(&pds) != 0 || !pds) return;
    uint16_t ref = 0;
    const bool rowsKnown = array->getArrayRef(&ref) == 0;
    for (uint16_t row = 0; row < pds->getCount(); ++row) {
        // Only an answer of exactly 1 leaves the row out. An error status keeps the drive, and so
        // does an array whose reference cannot be read.
        if (rowsKnown && getSource()->isDriveMissing(ref, static_cast<uint8_t>(row)) == 1) continue;
        // A null entry is copied as it is, which is why walks over allPds test each pointer.
        allPds->add(pds->get(row));
    }
}

int32_t SnapShotRaidManager::getRmCfg(RmCfg** out) { return fillOnce(rmCfg, &RmData::getRmCfg, out); }

// Works without a refresh: the first call reads the adapter, and later calls return the same
// element until the snapshot is dropped.
int32_t SnapShotRaidManager::getAdapter(Adapter** out) { return fillOnce(adapter, &RmData::createAdapter, out); }

int32_t SnapShotRaidManager::getDiskGroupList(ArrayList<DiskGroup*>** out) {
    // A refresh that failed is not made again while the controller is as it found it: its failed
    // read would answer as it did.
    Controller* controller = getController();
    const bool asFailed = listsFailure != 0 && controller && controller->getChangeCount() == snapshotChanges;
    // The refresh's status is not looked at; rmCfg tells whether it worked. A refresh that
    // answered busy but built a configuration therefore still gives the group list with 0.
    if (!rmCfg && !asFailed) refresh();
    if (!rmCfg) return listsFailure != 0 ? listsFailure : -1;
    *out = rmCfg->getDiskGroupList();
    return 0;
}

// Unlike getDiskGroupList, this does not start a refresh: with no configuration and no recorded
// failure it answers -1. The array and spare lists behave the same way.
int32_t SnapShotRaidManager::getVdList(ArrayList<VirtualDisk*>** out) {
    return listOf(rmCfg, &RmCfg::getVdList, listsFailure, out);
}

int32_t SnapShotRaidManager::getArrayList(ArrayList<Array*>** out) {
    return listOf(rmCfg, &RmCfg::getArrayList, listsFailure, out);
}

int32_t SnapShotRaidManager::getSpareList(ArrayList<Spare*>** out) {
    return listOf(rmCfg, &RmCfg::getSpareList, listsFailure, out);
}

int32_t SnapShotRaidManager::getPdList(ArrayList<PhysicalDevice*>** out) {
    if (listsFailure != 0) return listsFailure;
    // The ownership flag counts only when the source is read: if its drives are new elements, the
    // destructor deletes them along with the list. *out is set even when the final answer is busy.
    const int32_t status = cachedOr(rmCfg, allPds, &RmData::getPdList, getSource()->pdListDrivesAreNew(), out);
    // The drives read, while the list misses drives whose records answered busy.
    return status == 0 && rmCfg && unreadRecords() ? kBusy : status;
}

int32_t SnapShotRaidManager::getUncfgPdList(ArrayList<PhysicalDevice*>** out) {
    if (listsFailure != 0) return listsFailure;
    return cachedOr(rmCfg, uncfgPds, &RmData::getUncfgPdList, false, out);
}

int32_t SnapShotRaidManager::getSystemPdList(ArrayList<PhysicalDevice*>** out) {
    if (listsFailure != 0) return listsFailure;
    if (rmCfg) return cachedOr(rmCfg, systemPds, &RmData::getSystemPdList, false, out);
    ArrayList<PhysicalDevice*>*listed = nullptr, *recorded = nullptr;
    bool fromList = true;
    const int32_t status = readSystemPds(&listed, &recorded, &fromList);
    // Both lists are held for the destructor, even after a failure, because nothing else owns
    // them.
    for (ArrayList<PhysicalDevice*>* list : {listed, recorded})
        if (list) heldLists.push_back(HeldList{list, false});
    // recorded is set only after the fallback, when listed is an empty list, so it takes
    // precedence.
    if (status == 0) *out = recorded ? recorded : listed;
    return status;
}

PhysicalDevice* SnapShotRaidManager::getPd(EnclSlotId* address) {
    for (uint16_t i = 0; allPds && i < allPds->getCount(); ++i) {
        PhysicalDevice* pd = allPds->get(i);
        uint8_t type = 255;
        // Entries whose device type cannot be read or is above 1 are passed over and the walk goes
        // on.
        if (!pd || pd->getDeviceType(&type) != 0 || type > 1) continue;
        uint16_t encl = 0;
        uint8_t slot = 0;
        // A drive whose address cannot be read ends the search with null, without asking the
        // source.
        if (pd->getEnclDeviceId(&encl) != 0 || pd->getSlotNumber(&slot) != 0) return nullptr;
        if (encl == address->getEnclId() && slot == address->getSlotId()) return pd;
    }
    return getSource()->getPd(address);
}

// A miss in the cached list goes on to the source, so a drive the lists left out can still be
// found.
PhysicalDevice* SnapShotRaidManager::getPd(uint16_t deviceId) {
    if (allPds) {
        pdIndex.sync(allPds);
        PhysicalDevice* hit = pdIndex.find(deviceId);
        // The walk ends at a drive whose id cannot be read, without asking the source.
        if (hit || pdIndex.stops()) return hit;
    }
    return getSource()->getPd(deviceId);
}

VirtualDisk* SnapShotRaidManager::findVd(uint16_t targetId) {
    ArrayList<VirtualDisk*>* vds = rmCfg ? rmCfg->getVdList() : nullptr;
    // The index is rebuilt when the list pointer or its count changes: adding a VD to a list of
    // three makes it four and triggers it. A VD exchanged in place keeps both values and would not
    // be noticed.
    if (vds != vdIndexed || (vds && vds->getCount() != vdIndexedCount)) {
        vdIndex.clear();
        vdIndexed = vds;
        vdIndexedCount = vds ? vds->getCount() : 0;
        // A VD without an id ends the walk: those after it are never found.
        for (uint16_t i = 0; vds && i < vds->getCount(); ++i) {
            VdId* own = vds->get(i) ? dynamic_cast<VdId*>(vds->get(i)->getId()) : nullptr;
            if (!own) break;
            // emplace keeps the entry already there, so of two VDs with the same target id the
            // first in the list wins.
            vdIndex.emplace(own->getTargetId(), vds->get(i));
        }
    }
    auto it = vdIndex.find(targetId);
    return it != vdIndex.end() ? it->second : nullptr;
}

int32_t SnapShotRaidManager::getVd(VdId* id, VirtualDisk** out) {
    VirtualDisk* found = findVd(id->getTargetId());
    if (found) {
        VirtualDisk* result = found;
        // The snapshot's own VD goes in, and the source works on it or puts another pointer in its
        // place. *out receives whatever result holds afterwards, even when the status is a
        // failure.
        int32_t status = getSource()->getVd(id, &result, 1);
        *out = result;
        return status;
    }
    VirtualDisk* made = nullptr;
    // Here the source makes a new element that the caller owns. Any failure is folded into -1, and
    // *out is then left untouched.
    if (getSource()->getVd(id, &made) != 0) return -1;
    *out = made;
    return 0;
}

int32_t SnapShotRaidManager::deleteVd(VdId* id, uint8_t first, uint8_t second, uint8_t third) {
    int32_t status = getSource()->deleteVd(id, first, second, third);
    // RmCfg::deleteVd leaves its list as it is, so findVd still finds the deleted VD until a
    // refresh replaces the configuration.
    if (status == 0 && rmCfg) rmCfg->deleteVd(id, first, second, third);
    return status;
}

int32_t SnapShotRaidManager::getFrnCfgCount(uint8_t* status) {
    // -1 means not yet counted and is also the source's failure value, so a failed count is tried
    // again at the next call. When the count is cached, *status is not written.
    if (frnCfgCount == -1) frnCfgCount = getSource()->getFrnCfgCount(status);
    return frnCfgCount;
}

// Answers 0 when the index may be used. With newApi 0, index 255 gives -1 and index 0 gives 0; a
// failed adapter read keeps its own status.
int32_t SnapShotRaidManager::checkForeignIndex(uint8_t index) {
    Adapter* own = nullptr;
    int32_t status = getAdapter(&own);
    if (status != 0) return status;
    uint8_t newApi = 0;
    if ((status = own->isNewFrnCfgAPISupported(&newApi)) != 0) return status;
    // Every foreign configuration at once needs the newer interface.
    return (newApi != 1 && index == 255) ? -1 : 0;
}

int32_t SnapShotRaidManager::getFrnRmCfg(RmCfg** out, uint8_t index, uint8_t flag) {
    // The index is checked only for flag 1; with another flag the request goes straight to the
    // source.
    int32_t status = flag == 1 ? checkForeignIndex(index) : 0;
    return status != 0 ? status : getSource()->getFrnRmCfg(out, index, flag);
}

int32_t SnapShotRaidManager::importFrnCfg(uint8_t index) {
    int32_t status = checkForeignIndex(index);
    // A refused index returns before the source is asked, so the cached count stays valid.
    if (status != 0) return status;
    status = getSource()->importFrnCfg(index);
    // The foreign configurations changed: count them again when next asked.
    frnCfgCount = -1;
    return status;
}

int32_t SnapShotRaidManager::clearFrnCfg(uint8_t index) {
    int32_t status = getSource()->clearFrnCfg(index);
    // The count is forgotten whatever the status, so the next getFrnCfgCount asks the source
    // again.
    frnCfgCount = -1;
    return status;
}

int32_t SnapShotRaidManager::createRmCfgFromData(void* cfgData) {
    RmCfg* built = nullptr;
    int32_t status = getSource()->createRmCfgFromData(cfgData, &built);
    // The new configuration is built before the old one is touched, so a failure leaves the model
    // as it was.
    if (status != 0) return status;
    // The drive lists point only at drives, which the source owns; the old snapshot's
    // arrays unlink themselves from those drives as they go.
    dropPlaceWalkMemo();
    // Deleted at once, not retired as in dropSnapshot: arrays, VDs, spares and lists taken from
    // the old configuration must not be used after this call.
    delete rmCfg;
    // With snapshotWhole cleared, the next refresh cannot keep this configuration and reads the
    // controller again.
    rmCfg = built;
    // The configuration is the caller's now, not the controller's.
    snapshotWhole = false;
    vdIndexed = nullptr;
    // The index still points at VDs of the deleted configuration, so it is emptied before another
    // look-up can use it.
    vdIndex.clear();
    return 0;
}

int32_t SnapShotRaidManager::getLastError() {
    int32_t value = getLastErrorValue();
    // Passes a value only if bits 16 to 23 are 1 and the low 16 bits are not 0. kVdLimitError,
    // 0x0201001A, has 0x01 and 0x001A there and is returned whole; 0x02020005 would give 0.
    if (value != 0 && ((value >> 16) & 0xFF) == 1 && (value & 0xFFFF) != 0) return value;
    return 0;
}

// Only the result 1 means allowed, and callers compare with it. The answer rests on the flags
// rebuild put into mixMatrix.
int32_t SnapShotRaidManager::isDriveMixAllowed(PhysicalDevice* a, PhysicalDevice* b) {
    return mixMatrix.isAllowed(driveClass(a), driveClass(b));
}

int32_t SnapShotRaidManager::isPdCompatibleWithPdList(PhysicalDevice* pd, ArrayList<PhysicalDevice*>* list) {
    uint16_t blockSize = 0;
    pd->getBlockSize(&blockSize);
    for (uint16_t i = 0; list && i < list->getCount(); ++i) {
        PhysicalDevice* member = list->get(i);
        // Starts at 1, so a member that does not fill in the flag is skipped like a missing one.
        uint8_t missing = 1;
        if (!member) continue;
        member->isPdMissing(&missing);
        if (missing) continue;
        uint16_t memberBlock = 0;
        member->getBlockSize(&memberBlock);
        // One conflicting member is enough to refuse: 512 against 4096 gives 0 whatever the mixing
        // rules say. A null or empty list, or one with only missing members, gives 1.
        if (memberBlock != blockSize || isDriveMixAllowed(pd, member) != 1) return 0;
    }
    return 1;
}

int32_t SnapShotRaidManager::isPdConfigurable(PhysicalDevice* pd, uint8_t* out) { return pd->isConfigurable(out); }

int32_t SnapShotRaidManager::getConfigurablePdList(ArrayList<PhysicalDevice*>** out, uint8_t sataOnly) {
    ArrayList<PhysicalDevice*>* uncfg = nullptr;
    int32_t status = getUncfgPdList(&uncfg);
    if (status != 0) return status;
    std::vector<std::pair<uint64_t, PhysicalDevice*>> taken;
    for (uint16_t i = 0; uncfg && i < uncfg->getCount(); ++i) {
        PhysicalDevice* pd = uncfg->get(i);
        if (!pd) return -1;
        uint8_t configurable = 0, interface = 0;
        if (pd->isConfigurable(&configurable) != 0 || configurable != 1) continue;
        // With sataOnly set, just interface 3 passes; a drive whose interface cannot be read is
        // left out.
        if (sataOnly && (pd->getDeviceInterface(&interface) != 0 || interface != 3)) continue;
        uint64_t size = 0;
        pd->getCoercedSize(&size);
        taken.emplace_back(size, pd);
    }
    // No suitable drive is answered with 12, and *out is not written.
    if (taken.empty()) return 12;
    // Smallest coerced size first. std::sort is not stable, so drives of equal size may come in
    // any order.
    std::sort(taken.begin(), taken.end(),
              [](const std::pair<uint64_t, PhysicalDevice*>& a, const std::pair<uint64_t, PhysicalDevice*>& b) {
                  return a.first < b.first;
              });
    // This list is not put into heldLists, so the caller has to delete it, but not the drives,
    // which it only points at.
    ArrayList<PhysicalDevice*>* list = new ArrayList<PhysicalDevice*>(4);
    for (const auto& entry : taken) list->add(entry.second);
    *out = list;
    return 0;
}

// With a maximum of 64, a count of 64 gives 1 and a count of 63 gives 0. After a failure *atLimit
// is not written, so callers check the status first.
int32_t SnapShotRaidManager::readVdLimit(uint8_t* atLimit) {
    Adapter* own = nullptr;
    int32_t status = getAdapter(&own);
    if (status != 0) return status;
    uint8_t count = 0, maximum = 0;
    if ((status = getVdCount(&count)) != 0) return status;
    if ((status = own->getMaxAllowedVd(&maximum)) != 0) return status;
    *atLimit = count == maximum ? 1 : 0;
    return 0;
}

// Settles what the model can tell by itself before asking the source: 26 at the VD limit, 11
// without a configurable drive. The source has the last word.
int32_t SnapShotRaidManager::isNewVdOnFreshPdAllowed(uint8_t* out, uint8_t* piFlag) {
    *piFlag = 0;
    uint8_t atLimit = 0;
    int32_t status = readVdLimit(&atLimit);
    if (status != 0) return status;
    if (atLimit) {
        *out = 0;
        return 26;
    }
    ArrayList<PhysicalDevice*>* uncfg = nullptr;
    if ((status = getUncfgPdList(&uncfg)) != 0) return status;
    bool found = false;
    // Stops at the first configurable drive, so *piFlag reflects the drives up to and including
    // that one.
    for (uint16_t i = 0; uncfg && i < uncfg->getCount() && !found; ++i) {
        PhysicalDevice* pd = uncfg->get(i);
        if (!pd) continue;
        uint8_t configurable = 0;
        if ((status = pd->isConfigurable(&configurable)) != 0) return status;
        uint16_t pi = 1;
        // pi starts at 1, so only a successful read of 0 raises the flag.
        if (pd->isPDPIEligibile(&pi) == 0 && pi == 0) *piFlag = 1;
        found = configurable == 1;
    }
    if (!found) {
        *out = 0;
        return 11;
    }
    return getSource()->isNewVdOnFreshPdAllowed(out);
}

int32_t SnapShotRaidManager::isNewVdOnFreeSpaceAllowed(DiskGroup* group, uint8_t* out) {
    uint8_t atLimit = 0;
    int32_t status = readVdLimit(&atLimit);
    if (status != 0) return status;
    if (atLimit) {
        *out = 0;
        // Also recorded as the last error; getLastError lets this value through, and its low word
        // 0x1A is the 26 returned here.
        reportSolError(kVdLimitError);
        return 26;
    }
    ArrayList<Array*>* arrays = nullptr;
    if (!group) return -1;
    if ((status = group->getArrayList(&arrays)) != 0) return status;
    for (uint16_t i = 0; i < arrays->getCount(); ++i) {
        Array* array = arrays->get(i);
        if (!array) return -1;
        ArrayList<PhysicalDevice*>* pds = nullptr;
        if (array->getPdList(&pds) == 0) {
            for (uint16_t j = 0; j < pds->getCount(); ++j) {
                uint16_t state = 0;
                // A single drive in firmware state 20, in whichever array of the group, refuses
                // the request with 28.
                if (pds->get(j) && pds->get(j)->getFwState(&state) == 0 && state == 20) return 28;
            }
        }
        ArrayList<VirtualDisk*>* vds = nullptr;
        if (array->getVdList(&vds) != 0) {
            *out = 0;
            return 3;
        }
        uint8_t perArray = 0;
        if ((status = array->getMaxLdPerArray(&perArray)) != 0) return status;
        // The limit holds for each array: with perArray 16, an array that already has 16 VDs
        // refuses the whole group.
        if (vds->getCount() >= perArray) {
            *out = 0;
            reportSolError(kVdLimitError);
            return 26;
        }
        ArrayList<ArraySpaceInfo*>* free = nullptr;
        // Read only to see that the array can report its free space. The extents belong to the
        // caller, so they are freed at once.
        if ((status = array->getFreeSpaceList(&free)) != 0) return status;
        deleteExtents(free);
    }
    return getSource()->isNewVdOnFreeSpaceAllowed(group, out);
}

// Two answers in one: a non-zero status means a read failed, while 0 with *out 0 means the drive
// does not fit.
int32_t SnapShotRaidManager::fitsAsSpare(PhysicalDevice* pd, Array* array, bool mustBeConfigurable, uint8_t* out) {
    *out = 0;
    uint8_t redundant = 0, configurable = 0;
    int32_t status = array->isRedundant(&redundant);
    if (status != 0) return status;
    if (!redundant) return 0;
    // A drive that is to become a spare has to be configurable; isSpareValidForArray passes false,
    // since its drive is a spare already.
    if (mustBeConfigurable) {
        if ((status = pd->isConfigurable(&configurable)) != 0) return status;
        if (configurable != 1) return 0;
    }
    ArrayList<PhysicalDevice*>* members = nullptr;
    if ((status = array->getPdList(&members)) != 0) return status;
    if (isPdCompatibleWithPdList(pd, members) != 1) return 0;
    // The drive must be at least as large as the array's size: 1000 against 1000 fits, 999 does
    // not.
    uint64_t size = 0, arraySize = 0;
    if ((status = pd->getCoercedSize(&size)) != 0) return status;
    if ((status = array->getSize(&arraySize)) != 0) return status;
    *out = size >= arraySize ? 1 : 0;
    return 0;
}

int32_t SnapShotRaidManager::isPdValidForDedicatedHsp(PhysicalDevice* pd, Array* array, uint8_t* out) {
    return fitsAsSpare(pd, array, true, out);
}

int32_t SnapShotRaidManager::isSpareValidForArray(Spare* spare, Array* array, uint8_t* out) {
    *out = 0;
    PhysicalDevice* pd = nullptr;
    int32_t status = spare->getPd(&pd);
    return status != 0 ? status : fitsAsSpare(pd, array, false, out);
}

// The firmware states of the two drives choose the rule. A plain no is status 0 with *out 0, and
// so is a first drive without an array.
int32_t SnapShotRaidManager::canPdReplacePd(PhysicalDevice* first, PhysicalDevice* second, uint8_t* out) {
    *out = 0;
    Array* array = nullptr;
    ArrayList<PhysicalDevice*>* members = nullptr;
    if (first->getArray(&array) != 0 || !array || array->getPdList(&members) != 0) return 0;
    if (isPdCompatibleWithPdList(second, members) != 1) return 0;
    uint16_t firstState = 0, secondState = 0;
    uint64_t firstSize = 0, secondSize = 0;
    first->getFwState(&firstState);
    second->getFwState(&secondState);
    first->getCoercedSize(&firstSize);
    second->getCoercedSize(&secondSize);
    // With the first drive in state 0 or 2, the second must be in state 24, no larger than the
    // first, and report that copy back may start. Sizes 1000 and 1200 are refused.
    if (firstState == 0 || firstState == 2) {
        if (secondSize > firstSize) return 0;
        uint8_t copyBack = 0;
        if (secondState == 24 && second->isCopyBackAllowedToStart(&copyBack) == 0 && copyBack == 1) *out = 1;
        return 0;
    }
    // With the first in state 24, a second in state 0 is accepted at once; one in state 2 has to
    // be a spare found in the lists below; other states are refused.
    if (firstState != 24) return 0;
    if (secondState == 0) {
        *out = 1;
        return 0;
    }
    if (secondState != 2) return 0;
    ArrayList<Spare*>* spares = nullptr;
    // A spare list that cannot be read is passed over, and the array's dedicated spares are still
    // searched.
    if (getSpareList(&spares) == 0) {
        for (uint16_t i = 0; spares && i < spares->getCount(); ++i) {
            PhysicalDevice* pd = nullptr;
            if (spares->get(i) && spares->get(i)->getPd(&pd) == 0 && sameDrive(pd, second)) {
                *out = 1;
                return 0;
            }
        }
    }
    array = nullptr;
    int32_t status = first->getArray(&array);
    if (status != 0) return status;
    if (!array) return -1;
    ArrayList<Spare*>* dedicated = nullptr;
    array->getSpareList(&dedicated);
    for (uint16_t i = 0; dedicated && i < dedicated->getCount(); ++i) {
        PhysicalDevice* pd = nullptr;
        if (dedicated->get(i) && dedicated->get(i)->getPd(&pd) == 0 && sameDrive(pd, second)) {
            *out = 1;
            return 0;
        }
    }
    return 0;
}

int32_t SnapShotRaidManager::compareFreeExtents(Array* first, Array* second) {
    ArrayList<ArraySpaceInfo*>* a = nullptr;
    ArrayList<ArraySpaceInfo*>* b = nullptr;
    // deleteExtents is the deleter because the list holds raw extent pointers, which deleting the
    // list alone would not free. It covers each early return below.
    std::unique_ptr<ArrayList<ArraySpaceInfo*>, void (*)(ArrayList<ArraySpaceInfo*>*)> ownA(nullptr, deleteExtents);
    std::unique_ptr<ArrayList<ArraySpaceInfo*>, void (*)(ArrayList<ArraySpaceInfo*>*)> ownB(nullptr, deleteExtents);
    if (first->getFreeSpaceList(&a) == 0) ownA.reset(a);
    if (second->getFreeSpaceList(&b) == 0) ownB.reset(b);
    // 11 means that one side has no readable free space; 12 means that both have some but it
    // differs.
    if (!ownA || !ownB || ownA->getCount() == 0 || ownB->getCount() == 0) return 11;
    if (ownA->getCount() != ownB->getCount()) return 12;
    for (uint16_t i = 0; i < ownA->getCount(); ++i) {
        bool matched = false;
        // Position does not matter: extents A, B match B, A.
        for (uint16_t j = 0; j < ownB->getCount() && !matched; ++j) matched = ownA->get(i)->isEqual(ownB->get(j));
        if (!matched) return 12;
    }
    return 0;
}

int32_t SnapShotRaidManager::checkGroupAgainstSpans(DiskGroup* group, SpanPdLists* spans) {
    ArrayList<Array*>* arrays = nullptr;
    if (group->getArrayList(&arrays) != 0 || !arrays) return 9;
    if (arrays->getCount() != spans->getCount()) return 10;
    for (uint16_t i = 0; i < arrays->getCount(); ++i) {
        if (!arrays->get(i)) return 9;
        bool mapped = false;
        for (uint16_t s = 0; s < spans->getCount() && !mapped; ++s) {
            Array* spanArray = nullptr;
            DiskGroup* spanGroup = nullptr;
            // The first drive stands for its whole span. get(0) relies on getDiskGroupOfSpans
            // having already refused null spans, empty spans and null drives.
            if (spans->get(s)->get(0)->getArray(&spanArray) != 0 || !spanArray) return 9;
            if (spanArray->getDiskGroup(&spanGroup) != 0 || !spanGroup) return 8;
            mapped = spanGroup == group;
        }
        if (!mapped) return 10;
    }
    // Each further array must have the same free extents as the first; a group with one array has
    // nothing to compare and passes.
    for (uint16_t i = 1; i < arrays->getCount(); ++i) {
        int32_t status = compareFreeExtents(arrays->get(0), arrays->get(i));
        if (status != 0) return status;
    }
    return 0;
}

// Works in two passes. The first refuses unusable input and learns whether the drives are all
// configurable or all not; the second, for drives already in arrays, checks that each span matches
// its array and finds the common group. Non-zero results are reasons for refusal.
int32_t SnapShotRaidManager::getDiskGroupOfSpans(SpanPdLists* spans, DiskGroup** out, uint8_t spansMayDiffer) {
    if (!spans) return 6;
    if (spans->getCount() == 0) return 7;
    uint8_t firstCount = 0;
    // -1 until the first drive sets it; the others must then agree. Flags 1, 1, 0 end at the third
    // drive with 1.
    int mode = -1;
    for (uint16_t s = 0; s < spans->getCount(); ++s) {
        ArrayList<PhysicalDevice*>* span = spans->get(s);
        if (!span) return 6;
        uint8_t count = static_cast<uint8_t>(span->getCount());
        if (count == 0) return 7;
        if (s == 0) firstCount = count;
        // Unless spansMayDiffer is 1, each span must have as many drives as the first: 4 and 3
        // give 3.
        if (spansMayDiffer != 1 && count != firstCount) return 3;
        for (uint16_t d = 0; d < span->getCount(); ++d) {
            PhysicalDevice* pd = span->get(d);
            if (!pd) return 6;
            uint8_t configurable = 0;
            pd->isConfigurable(&configurable);
            if (mode == -1) mode = configurable;
            uint16_t state = 0;
            // An unreadable state, or state 1 or 17, refuses the drive with 2, ahead of the check
            // for mixed flags.
            if (pd->getFwState(&state) != 0 || state == 1 || state == 17) return 2;
            if (configurable != mode) return 1;
        }
    }
    // All drives are configurable, so there is no group yet: success with a null *out, which
    // callers have to test for.
    if (mode == 1) {
        *out = nullptr;
        return 0;
    }
    bool relaxed = false;
    for (uint16_t s = 0; s < spans->getCount(); ++s) {
        ArrayList<PhysicalDevice*>* span = spans->get(s);
        Array* array = nullptr;
        ArrayList<PhysicalDevice*>* members = nullptr;
        if (span->get(0)->getArray(&array) != 0 || !array) return 1;
        if (array->getPdList(&members) != 0 || !members) return 1;
        for (uint16_t m = 0; m < members->getCount(); ++m) {
            uint16_t deviceId = 0, state = 0;
            if (!members->get(m)) continue;
            members->get(m)->getDeviceId(&deviceId);
            members->get(m)->getFwState(&state);
            // Only members whose device id reads 0xFFFF go on to the VD check below.
            if (deviceId != 0xFFFF) continue;
            ArrayList<VirtualDisk*>* vds = nullptr;
            if (array->getVdList(&vds) != 0 || !vds) return -1;
            uint8_t vdState = 0;
            // With such a member, a first VD whose state is not 3, or cannot be read, lifts the
            // exact match of span and array; state 3 keeps it.
            if (vds->getCount() && vds->get(0) && (vds->get(0)->getState(&vdState) != 0 || vdState != 3))
                relaxed = true;
        }
        if (relaxed) continue;
        // Equal counts, with each member found in the span below, mean that the span names the
        // whole array and not a part of it.
        if (static_cast<uint8_t>(members->getCount()) != static_cast<uint8_t>(span->getCount())) return 5;
        for (uint16_t m = 0; m < members->getCount(); ++m) {
            PhysicalDevice* member = members->get(m);
            uint16_t encl = 0;
            uint8_t slot = 0;
            if (!member) return 5;
            member->getEnclDeviceId(&encl);
            member->getSlotNumber(&slot);
            bool matched = false;
            for (uint16_t d = 0; d < span->getCount() && !matched; ++d) {
                uint16_t spanEncl = 0;
                uint8_t spanSlot = 0;
                span->get(d)->getEnclDeviceId(&spanEncl);
                span->get(d)->getSlotNumber(&spanSlot);
                // Compared by enclosure and slot, not by element pointer, so drive elements from
                // before a refresh still match. The order is free: slots 0, 1 match 1, 0.
                matched = spanEncl == encl && spanSlot == slot;
            }
            if (!matched) return 5;
        }
    }
    Array* lastArray = nullptr;
    DiskGroup* group = nullptr;
    // The group is taken from the last span's first drive, and checkGroupAgainstSpans then tests
    // it against the span list. *out is set only once that has passed.
    ArrayList<PhysicalDevice*>* last = spans->get(spans->getCount() - 1);
    if (last->get(0)->getArray(&lastArray) != 0 || !lastArray) return 8;
    if (lastArray->getDiskGroup(&group) != 0 || !group) return 8;
    int32_t status = checkGroupAgainstSpans(group, spans);
    if (status != 0) return status;
    *out = group;
    return 0;
}

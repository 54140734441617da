// The topology table of a drive group: one json row per group, array, drive and spare.
#include <cstring>
#include <string>

#include "document/OemTerminology.h"
#include "document/SizeFormat.h"
#include "document/json/Json.h"
#include "firmware/FwStatus.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

namespace {

// Turns a drive group into table rows: one for the group, then each array followed by its drives,
// and last the dedicated spares. The first VD of the first present array describes the group and
// supplies the cache, protection and encryption cells of the drive rows. A single row object is
// refilled and appended again and again, so the order of the assignments matters. Reads that fail
// for one drive or spare drop its row, and noteFailure keeps the first such status for the return
// value.
const char* const kColumns[] = {"DG",   "Arr", "Row", "EID:Slot", "DID", "Type",   "State", "BT",
                                "Size", "PDC", "PI",  "SED",      "DS3", "FSpace", "TR"};

json::String text(const std::string& value) { return json::String(value); }

const char* yesNo(bool value) { return value ? "Y" : "N"; }

// Copied bytewise because a byte buffer need not be aligned for a 32-bit read. A nonzero first
// word is what the BT cells take as a running task.
uint32_t firstWord(const uint8_t* record) {
    uint32_t word = 0;
    std::memcpy(&word, record, sizeof(word));
    return word;
}

// The block size of the first present drive of the first present array; 0 when none.
uint16_t groupBlockSize(Array* firstPresent) {
    ArrayList<PhysicalDevice*>* pds = nullptr;
    if (!firstPresent || firstPresent->getPdList(&pds) != 0) return 0;
    for (uint16_t i = 0; i < pds->getCount(); ++i) {
        uint8_t missing = 1;
        // Only a drive that is really there can tell the block size, so null, missing and
        // unreadable ones are passed over.
        if (!pds->get(i) || pds->get(i)->isPdMissing(&missing) != 0 || missing) continue;
        uint16_t block = 0;
        // If block stays 0, toKilobytes counts the blocks as 512 bytes.
        pds->get(i)->getBlockSize(&block);
        return block;
    }
    return 0;
}

// Blocks of 512 bytes, or of unknown size 0, go two to a kilobyte: 2000 blocks give 1000. Blocks
// of 4096 bytes count as 4 each: 2000 blocks give 8000.
uint64_t toKilobytes(uint64_t blocks, uint16_t blockSize) {
    return (blockSize != 0 && blockSize != 512) ? blocks * (blockSize / 1024) : blocks / 2;
}

std::string sizeText(uint64_t blocks, uint16_t blockSize, bool oemUnits) {
    char buffer[kSizeTextMax] = {};
    uint64_t kb = toKilobytes(blocks, blockSize);
    if (oemUnits)
        formatSizeKiB(kb, buffer);
    else
        formatSizeKB(kb, buffer);
    return buffer;
}

// Looks a cell up without adding it to the object. The shared empty element is static because a
// reference is returned, which must stay valid after the call.
const json::UnknownElement& member(const json::Object& object, const char* name) {
    static const json::UnknownElement none;
    json::Object::const_iterator it = object.find(name);
    return it == object.end() ? none : it->element;
}

// The cells that the drive rows take from the group's first VD.
struct VdCells {
    std::string pdc, pi, sed, ds3;
};

void setVdCells(json::Object& row, const VdCells& cells) {
    row["PDC"] = text(cells.pdc);
    row["PI"] = text(cells.pi);
    row["SED"] = text(cells.sed);
    row["DS3"] = text(cells.ds3);
}

void setDashes(json::Object& row, std::initializer_list<const char*> names) {
    for (const char* name : names) row[name] = text("-");
}

// The first failed read of the rows.
void noteFailure(int32_t status, int32_t* failure) {
    // Later failures do not replace the first one, so the caller learns what went wrong first.
    if (status != 0 && *failure == 0) *failure = status;
}

enum class Presence { kPresent, kMissing, kUnread };

// A drive counts as missing only when the controller does not have it; one whose record could not
// be read is left out, its status noted.
Presence presenceOf(PhysicalDevice* pd, int32_t* failure) {
    // The missing flag alone does not tell a drive that is gone from one that could not be read;
    // unreadStatus separates them, with 0 meaning the controller does not have the drive.
    uint8_t missing = 0;
    pd->isPdMissing(&missing);
    if (!missing) return Presence::kPresent;
    const int32_t status = pd->unreadStatus();
    if (status == 0) return Presence::kMissing;
    noteFailure(status, failure);
    return Presence::kUnread;
}

}  // namespace

// Returns 0 without rows when the group cannot be described at all, and a status without rows when
// its first VD cannot be read. After the group row is written, failures of single drives no longer
// stop the table.
int32_t DiskGroup::getTopologyInfo(json::Array& rows, uint8_t dgNumber, uint8_t ssdCacheView, uint8_t,
                                   uint8_t foreign) {
    RaidManager* manager = RaidManager::getInstance(getController());
    Adapter* adapter = nullptr;
    if (!manager || manager->getAdapter(&adapter) != 0 || !adapter) return 0;
    uint8_t r1e = 0;
    adapter->isEnhancedRaid1Esupported(&r1e);
    ArrayList<Array*>* arrays = nullptr;
    if (getArrayList(&arrays) != 0 || !arrays) return 0;
    // A group without a present array, or whose first present array has no VD, has no
    // first VD to describe it: it gives no rows.
    Array* firstPresent = getFirstPresentArray();
    ArrayList<VirtualDisk*>* firstVds = nullptr;
    if (!firstPresent || firstPresent->getVdList(&firstVds) != 0 || !firstVds || firstVds->getCount() == 0 ||
        !firstVds->get(0))
        return 0;
    VirtualDisk* vd = firstVds->get(0);
    // The SSD-cache view shows only groups whose first VD is a cache VD; the second test drops the
    // group in either view.
    if ((ssdCacheView && !vd->isVdSSCD()) || vd->isVolumeEPD()) return 0;

    // The group row's type, state and background task are its first VD's: a group whose VD could
    // not be read gives no rows.
    json::Object info;
    int32_t status = vd->getVdInfo(info);
    if (status != 0) return status;
    uint8_t pi = 0, encryption = 0, power = 0, diskCache = 0, access = 0, level = 0;
    uint8_t progress[VdData::kProgressSize] = {};
    vd->getDsblPIInfo(&pi);
    vd->getEncryptionType(&encryption);
    vd->getPowerPolicy(&power);
    vd->getDiskCachePolicy(&diskCache);
    vd->getCurrentAccessPolicy(&access);
    // A VD the controller does not hold (a foreign one) runs no task on it.
    status = vd->getVdProgress(progress);
    if (status == VX_STAT_DEVICE_NOT_FOUND) {
        // Clearing the buffer makes the BT cell read N, and the status is reset because this case
        // is no failure.
        std::memset(progress, 0, sizeof(progress));
        status = 0;
    }
    if (status != 0) return status;
    vd->getPrl(&level);
    int32_t failure = 0;
    const std::string raidText = "RAID" + std::to_string(level);

    const bool oemUnits = isOemTerminology();
    const uint16_t blockSize = groupBlockSize(firstPresent);
    uint64_t capacity = 0, minimum = 0;
    // The group and array rows show data capacity, while a missing drive has no size of its own
    // and is shown with the smallest array size.
    getDataCapacity(&capacity);
    getMinArraySize(&minimum);
    const std::string groupSize = sizeText(capacity, blockSize, oemUnits);
    const std::string missingSize = sizeText(minimum, blockSize, false);

    VdCells cells;
    cells.pdc = diskCache == 1 ? "enbl" : (diskCache != 0 ? "dsbl" : "dflt");
    cells.pi = yesNo(pi != 0);
    cells.sed = yesNo(encryption != 0);
    cells.ds3 = getCachePolicyText(power);

    json::Object row;
    // Each column starts as a dash so that every row has all the cells. From here on the row is
    // changed in place after each append, which needs append to take a copy; a cell not set again
    // keeps its value from the row before.
    for (const char* column : kColumns) row[column] = text("-");
    row["DG"] = json::Integer(dgNumber);
    row["Type"] = member(info, "TYPE");
    // In a foreign view the state of the VD is replaced, here and in the rows below.
    row["State"] = foreign ? json::UnknownElement(text("Frgn")) : member(info, "State");
    row["BT"] = text(yesNo(firstWord(progress) != 0));
    row["Size"] = text(groupSize);
    setVdCells(row, cells);
    row["FSpace"] = text(yesNo(getFreeSpace() != 0));
    row["TR"] = text(yesNo(access == 14));
    rows.append(row);

    // Such a group is shown as one array: only the first pass adds an array row, numbered 0 and
    // with the group's size, and the drive numbers run on. Two arrays of two drives give rows 0 to
    // 3, where other groups give 0, 1 and again 0, 1.
    const bool r1eGroup = r1e && level == 1;
    long driveNumber = 0;
    std::string size = groupSize;
    for (uint16_t k = 0; k < arrays->getCount(); ++k) {
        Array* array = arrays->get(k);
        uint8_t missing = 0;
        // The rows already added stay in the table, along with the first failure noted so far.
        if (!array || array->isMissing(&missing) != 0) return failure;
        row["Type"] = text(raidText);
        setDashes(row, {"EID:Slot", "DID", "Row"});
        row["FSpace"] = text(yesNo(getArrayFreeSpace(k) != 0));
        uint8_t optimal = 0;
        // Missing comes before foreign: an array that is gone is shown as such in the foreign view
        // too.
        if (missing)
            row["State"] = text("Misng");
        else if (foreign)
            row["State"] = text("Frgn");
        else
            row["State"] = text(array->areAllVdsOptimal(&optimal) == 0 && optimal ? "Optl" : "Dgrd");
        if (r1eGroup) {
            row["Arr"] = json::Integer(0);
            row["Size"] = text(size);
            if (k == 0) rows.append(row);
        } else {
            row["Arr"] = json::Integer(k);
            uint64_t arrayCapacity = 0;
            getArrayDataCapacity(k, &arrayCapacity);
            size = sizeText(arrayCapacity, blockSize, oemUnits);
            row["Size"] = text(size);
            rows.append(row);
            driveNumber = 0;
        }
        ArrayList<PhysicalDevice*>* pds = nullptr;
        // A missing array keeps its own row but has no drives to list.
        if (missing || array->getPdList(&pds) != 0) continue;
        // The number also advances past drives that get no row, so Row tells the place in the
        // array and may have gaps. DG and Arr are not set again, so drive rows carry those of
        // their array.
        for (uint16_t i = 0; i < pds->getCount(); ++i, ++driveNumber) {
            PhysicalDevice* pd = pds->get(i);
            if (!pd) continue;
            const Presence presence = presenceOf(pd, &failure);
            if (presence == Presence::kUnread) continue;
            if (presence == Presence::kMissing) {
                // No VD cells are shown for a drive that is gone. The next present drive gets them
                // back through setVdCells.
                setDashes(row, {"EID:Slot", "DID", "FSpace", "PDC", "PI", "SED", "DS3", "BT"});
                row["Type"] = text("DRIVE");
                row["Row"] = json::Integer(driveNumber);
                row["State"] = text("Msng");
                row["Size"] = text(missingSize);
                rows.append(row);
                continue;
            }
            json::Object pdInfo;
            uint8_t pdProgress[PdData::kProgressSize] = {};
            status = pd->PdInfo(pdInfo);
            // Both reads come before any cell is set, so a failure leaves no half-filled row
            // behind.
            if (status == 0) status = pd->getProgress(pdProgress);
            if (status != 0) {
                noteFailure(status, &failure);
                continue;
            }
            row["EID:Slot"] = member(pdInfo, "EID:Slt");
            row["Type"] = text("DRIVE");
            row["Row"] = json::Integer(driveNumber);
            row["DID"] = member(pdInfo, "DID");
            row["FSpace"] = text("-");
            row["State"] = foreign ? json::UnknownElement(text("Frgn")) : member(pdInfo, "State");
            row["Size"] = member(pdInfo, "Size");
            setVdCells(row, cells);
            row["BT"] = text(yesNo(firstWord(pdProgress) != 0));
            rows.append(row);
        }
    }

    // Spares belong to no single row of drives, so their Arr cell is a dash. These cells are
    // cleared once, ahead of the loop.
    setDashes(row, {"PI", "SED", "DS3", "Arr", "BT"});
    ArrayList<Spare*>* spares = nullptr;
    // The spares are taken from the array at index 0 only, so a spare that serves several arrays
    // is not listed once for each.
    if (arrays->getCount() == 0 || !arrays->get(0) || arrays->get(0)->getSpareList(&spares) != 0 || !spares)
        return failure;
    for (uint16_t i = 0; i < spares->getCount(); ++i) {
        Spare* spare = spares->get(i);
        PhysicalDevice* pd = nullptr;
        if (!spare || spare->getPd(&pd) != 0 || !pd) continue;
        uint8_t affinity = 0;
        spare->getEnclAffinity(&affinity);
        const Presence presence = presenceOf(pd, &failure);
        if (presence == Presence::kUnread) continue;
        if (presence == Presence::kMissing) {
            // Unlike a missing drive of an array, a missing spare has no size to stand in for it,
            // so Size is a dash too.
            setDashes(row, {"EID:Slot", "Row", "DID", "FSpace", "Size", "PDC", "PI", "SED", "DS3"});
            row["Type"] = text("DRIVE");
            row["State"] = text("Msng");
        } else {
            json::Object pdInfo;
            status = pd->PdInfo(pdInfo);
            // As with the drives, a spare whose record cannot be read gives no row, and the loop
            // goes on with the next one.
            if (status != 0) {
                noteFailure(status, &failure);
                continue;
            }
            row["EID:Slot"] = member(pdInfo, "EID:Slt");
            row["DID"] = member(pdInfo, "DID");
            row["Size"] = member(pdInfo, "Size");
            row["Type"] = text("DRIVE");
            setDashes(row, {"Row", "FSpace", "PDC", "PI", "SED", "DS3"});
            row["State"] = text(foreign ? "Frgn" : "DHS");
        }
        // For spares this cell comes from the drive itself; the rows above carry the value of the
        // first VD's access policy.
        row["TR"] = text(yesNo(pd->isPDdisabledForRemoval() != 0));
        rows.append(row);
    }
    return failure;
}

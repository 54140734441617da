// A drive group of a configuration snapshot.
#include "model/DiskGroup.h"

#include <limits>

#include "document/OemTerminology.h"
#include "model/Array.h"
#include "model/RaidLevelTable.h"
#include "model/VirtualDisk.h"

// Sums up the arrays of a drive group: capacity, free space, foreign drives and VD health, plus
// fixed texts for the topology table. Capacities build on each other: getMinArraySize feeds
// getArrayDataCapacity, whose smallest result getDataCapacity multiplies by the array count. Free
// space instead comes from the extents that each array lists. The arrays are borrowed, so the
// destructor frees only the list that holds them.
DiskGroup::~DiskGroup() { delete arrays; }

RaidElement* DiskGroup::create(RaidElementData* data, Controller* controller) {
    DgData* typed = dynamic_cast<DgData*>(data);
    return typed ? new DiskGroup(typed, controller) : nullptr;
}

int32_t DiskGroup::addArray(Array* array) {
    if (!arrays) arrays = new ArrayList<Array*>(4);
    arrays->add(array);
    return 0;
}

int32_t DiskGroup::getArrayList(ArrayList<Array*>** out) {
    if (!arrays) return -1;
    *out = arrays;
    return 0;
}

uint16_t DiskGroup::getArrayCount() const { return arrays ? arrays->getCount() : 0; }

// An index out of range or a null entry answers 0, the same as an array that is present, so the
// caller has to check the index itself.
uint8_t DiskGroup::isArrayMissing(uint16_t index) {
    if (!arrays || index >= arrays->getCount() || !arrays->get(index)) return 0;
    uint8_t missing = 0;
    arrays->get(index)->isMissing(&missing);
    return missing;
}

// Null and missing arrays, and those whose presence cannot be read, are left out. The search
// starts at the largest value so that any real size replaces it; the flag keeps that start value
// from being returned when no array counted.
int32_t DiskGroup::getMinArraySize(uint64_t* out) {
    uint64_t smallest = std::numeric_limits<uint64_t>::max();
    bool any = false;
    for (uint16_t i = 0; arrays && i < arrays->getCount(); ++i) {
        Array* array = arrays->get(i);
        uint8_t missing = 1;
        if (!array || array->isMissing(&missing) != 0 || missing) continue;
        uint64_t size = 0;
        int32_t status = array->getSize(&size);
        if (status != 0) return status;
        if (size < smallest) smallest = size;
        any = true;
    }
    *out = any ? smallest : 0;
    return 0;
}

// Uses the group's smallest array size and not the array's own, as the group can use only that
// much of each row. With sizes 1000 and 800 and three data drives, both arrays give 2400.
int32_t DiskGroup::getArrayDataCapacity(uint16_t index, uint64_t* out) {
    if (!arrays || index >= arrays->getCount() || !arrays->get(index)) return -1;
    Array* array = arrays->get(index);
    uint64_t own = 0;
    // This read only tests that the array has a usable size. A failure becomes capacity 0 with
    // success, as does a missing first VD or drive list below.
    if (array->getSize(&own) != 0) {
        *out = 0;
        return 0;
    }
    uint64_t minimum = 0;
    int32_t status = getMinArraySize(&minimum);
    if (status != 0) return status;
    ArrayList<VirtualDisk*>* vds = nullptr;
    ArrayList<PhysicalDevice*>* pds = nullptr;
    uint8_t level = 0;
    if (array->getVdList(&vds) != 0 || !vds || vds->getCount() == 0 || !vds->get(0) ||
        vds->get(0)->getPrl(&level) != 0 || array->getPdList(&pds) != 0) {
        *out = 0;
        return 0;
    }
    // A level that leaves no data drives for this drive count gives 0; the check also keeps a
    // negative count out of the unsigned product.
    int32_t dataDrives = RaidLevelTable::rule(level, RaidLevelTable::kConfigured).dataDrives(pds->getCount());
    *out = dataDrives > 0 ? minimum * static_cast<uint64_t>(dataDrives) : 0;
    return 0;
}

// Missing arrays are left out of the minimum but still counted in the product: three arrays, one
// missing, with capacities 2400 and 2000 give 6000. A present array without a VD has capacity 0
// and brings the group to 0.
int32_t DiskGroup::getDataCapacity(uint64_t* out) {
    if (!arrays) return -1;
    uint64_t smallest = std::numeric_limits<uint64_t>::max();
    bool any = false;
    for (uint16_t i = 0; i < arrays->getCount(); ++i) {
        Array* array = arrays->get(i);
        uint8_t missing = 1;
        if (!array || array->isMissing(&missing) != 0 || missing) continue;
        uint64_t capacity = 0;
        int32_t status = getArrayDataCapacity(i, &capacity);
        if (status != 0) return status;
        if (capacity < smallest) smallest = capacity;
        any = true;
    }
    *out = any ? smallest * arrays->getCount() : 0;
    return 0;
}

// Failures and a full array both give 0, so the result cannot tell them apart.
uint64_t DiskGroup::getArrayFreeSpace(uint16_t index) {
    if (!arrays || index >= arrays->getCount() || !arrays->get(index)) return 0;
    Array* array = arrays->get(index);
    ArrayList<ArraySpaceInfo*>* free = nullptr;
    if (array->getFreeSpaceList(&free) != 0) return 0;
    uint64_t total = 0;
    for (uint16_t i = 0; i < free->getCount(); ++i) {
        uint64_t usable = 0;
        // An extent whose capacity cannot be worked out is left out of the sum.
        if (array->getUsableSize(free->get(i), &usable) == 0) total += usable;
    }
    // The extents are new objects made for this call, so both they and the list are freed here.
    deleteExtents(free);
    return total;
}

uint64_t DiskGroup::getFreeSpace() {
    uint64_t total = 0;
    for (uint16_t i = 0; i < getArrayCount(); ++i) total += getArrayFreeSpace(i);
    return total;
}

// Missing arrays are passed over, but a null entry or a failed read ends the search, so a 0 answer
// covers each array that is present.
int32_t DiskGroup::hasDriveWithFrnCfg(uint8_t* out) {
    if (!arrays) return -1;
    for (uint16_t i = 0; i < arrays->getCount(); ++i) {
        Array* array = arrays->get(i);
        if (!array) return -1;
        uint8_t missing = 0;
        int32_t status = array->isMissing(&missing);
        if (status != 0) return status;
        if (missing) continue;
        uint8_t found = 0;
        if ((status = array->hasDriveWithFrnCfg(&found)) != 0) return status;
        if (found) {
            *out = 1;
            return 0;
        }
    }
    *out = 0;
    return 0;
}

// Missing arrays are not skipped here, unlike in hasDriveWithFrnCfg; the answer rests on the VDs
// linked to each array. The first array that is not optimal settles it.
int32_t DiskGroup::areAllVdsOptimal(uint8_t* out) {
    if (!arrays) return -1;
    for (uint16_t i = 0; i < arrays->getCount(); ++i) {
        Array* array = arrays->get(i);
        if (!array) return -1;
        uint8_t optimal = 0;
        int32_t status = array->areAllVdsOptimal(&optimal);
        if (status != 0) return status;
        if (optimal != 1) {
            *out = 0;
            return 0;
        }
    }
    *out = 1;
    return 0;
}

// The topology table uses this array's first VD to describe the whole group.
Array* DiskGroup::getFirstPresentArray() {
    for (uint16_t i = 0; arrays && i < arrays->getCount(); ++i) {
        Array* array = arrays->get(i);
        uint8_t missing = 0;
        if (!array) continue;
        array->isMissing(&missing);
        if (missing != 1) return array;
    }
    return nullptr;
}

// Any value without a case of its own, 0 included, reads as the default policy.
const char* DiskGroup::getCachePolicyText(uint8_t policy) {
    switch (policy) {
        case 1:
            return "auto";
        case 2:
            return "max";
        case 6:
            return "maxnchc";
        case 254:
            return "none";
        default:
            return "dflt";
    }
}

// The abbreviations must match the column names and cell texts that getTopologyInfo writes, in
// both wordings.
std::string DiskGroup::getLegend() {
    if (isOemTerminology())
        return "DG=Array|VD=Logical Drive|Slot=Drive Bay No|Span=Span Index|Row=Row Index|EID=Enclosure Device "
               "ID\nDID=Device ID|Type=Physical Drive Type|Onln=Online|Rbld=Rebuild|Optl=Optimal|Dgrd=Degraded\n"
               "Pdgd=Partially degraded|Offln=Offline|BT=Background Task Active\nPDC=Drive Cache|PI=Data Integrity "
               "Info|SED=Self Encrypting Drive|Frgn=Foreign\nDS3=Dimmer Switch 3|dflt=Default|Msng=Missing|"
               "FSpace=Free Space Present\nTR=Transport Ready\n";
    return "DG=Disk Group Index|Arr=Array Index|Row=Row Index|EID=Enclosure Device ID\nDID=Device ID|Type=Drive "
           "Type|Onln=Online|Rbld=Rebuild|Optl=Optimal|Dgrd=Degraded\nPdgd=Partially degraded|Offln=Offline|"
           "BT=Background Task Active\nPDC=PD Cache|PI=Protection Info|SED=Self Encrypting Drive|Frgn=Foreign\n"
           "DS3=Dimmer Switch 3|dflt=Default|Msng=Missing|FSpace=Free Space Present\nTR=Transport Ready\n";
}

std::string DiskGroup::getNumberOfSpansText() {
    if (!arrays) return std::string();
    return "Number of Spans: " + std::to_string(arrays->getCount()) + "\n";
}

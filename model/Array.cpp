// One row of drives of a drive group and its extents.
#include "model/Array.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidLevelTable.h"
#include "model/RaidManager.h"
#include "model/Span.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

// Links one row of drives to its drives, VDs and spares, and works out how the row's blocks are
// used. The add methods fill the lists, and getters that go through requirePresent refuse an array
// the controller has no record of. getSpaceUsageInfo walks the VDs in block order to list occupied
// and free extents, getFreeSpaceList filters that result, and getUsableSize turns one extent into
// capacity. Extent lists are new and go back through deleteExtents, while the drive, VD and spare
// lists stay the array's own.
void deleteExtents(ArrayList<ArraySpaceInfo*>* list) {
    if (!list) return;
    for (uint16_t i = 0; i < list->getCount(); ++i) delete list->get(i);
    delete list;
}

// Calls into the spares and drives, so they must still be alive here: an array has to be deleted
// before the elements in its lists.
Array::~Array() {
    if (spares)
        for (uint16_t i = 0; i < spares->getCount(); ++i)
            if (spares->get(i)) spares->get(i)->removeArray(this);
    if (pds) {
        for (uint16_t i = 0; i < pds->getCount(); ++i) {
            PhysicalDevice* pd = pds->get(i);
            Array* linked = nullptr;
            // A drive that already points at another array keeps that link; only a link to this
            // array would be left dangling.
            if (pd && pd->getArray(&linked) == 0 && linked == this) pd->setArray(nullptr);
        }
    }
    delete spares;
    delete vds;
    delete pds;
}

// The list is made on the first add, so a null list means no VD was ever added. The VD at index 0
// has a special role: its level stands for the whole array in getUsableSize.
int32_t Array::addVd(VirtualDisk* vd) {
    if (!vds) vds = new ArrayList<VirtualDisk*>(4);
    vds->add(vd);
    return 0;
}

int32_t Array::addPd(PhysicalDevice* pd) {
    if (!pds) pds = new ArrayList<PhysicalDevice*>(4);
    pds->add(pd);
    return 0;
}

int32_t Array::addSpare(Spare* spare) {
    if (!spares) spares = new ArrayList<Spare*>(4);
    spares->add(spare);
    return 0;
}

// A failed presence read also ends in -1 here, whereas requirePresent passes the status on. The
// caller gets the array's own list and must not delete it.
int32_t Array::getPdList(ArrayList<PhysicalDevice*>** out) {
    uint8_t missing = 0;
    if (data->isMissing(&missing) != 0 || missing || !pds) return -1;
    *out = pds;
    return 0;
}

int32_t Array::getVdList(ArrayList<VirtualDisk*>** out) {
    if (!vds) return -1;
    *out = vds;
    return 0;
}

int32_t Array::getDiskGroup(DiskGroup** out) {
    if (!diskGroup) return -1;
    *out = diskGroup;
    return 0;
}

// Keeps the two kinds of refusal apart: a failed read returns its own status, a missing array
// returns -1. In both cases the getters leave their out-parameter untouched.
int32_t Array::requirePresent() {
    uint8_t missing = 0;
    int32_t status = data->isMissing(&missing);
    if (status != 0) return status;
    return missing ? -1 : 0;
}

int32_t Array::getSize(uint64_t* out) {
    int32_t status = requirePresent();
    return status != 0 ? status : data->getSize(out);
}

int32_t Array::getArrayRef(uint16_t* out) {
    int32_t status = requirePresent();
    return status != 0 ? status : data->getArrayRef(out);
}

int32_t Array::getMaxLdPerArray(uint8_t* out) {
    int32_t status = requirePresent();
    return status != 0 ? status : data->getMaxLdPerArray(out);
}

// Null and missing drives, and those whose presence cannot be read, are left out, but a failed
// size read ends the search with its status. Sizes 900 and 800 beside a missing third drive give
// 800; no usable drive gives 0 with success.
int32_t Array::getMinPdSize(uint64_t* out) {
    uint64_t smallest = 0;
    bool any = false;
    for (uint16_t i = 0; pds && i < pds->getCount(); ++i) {
        PhysicalDevice* pd = pds->get(i);
        uint8_t missing = 1;
        if (!pd || pd->isPdMissing(&missing) != 0 || missing) continue;
        uint64_t size = 0;
        int32_t status = pd->getCoercedSize(&size);
        if (status != 0) return status;
        // The flag lets the first size in, because smallest starts at 0 and no size could be below
        // that.
        if (!any || size < smallest) smallest = size;
        any = true;
    }
    *out = smallest;
    return 0;
}

// The row can only be as large as its smallest present drive allows. With no such drive, setSize
// is called with 0.
int32_t Array::updateSize() {
    uint64_t size = 0;
    int32_t status = getMinPdSize(&size);
    return status != 0 ? status : data->setSize(size);
}

// Unlike getMinPdSize, a failed presence read is returned and not skipped, so a 0 answer means
// every drive that is present was really asked. A missing array fails in getPdList.
int32_t Array::hasDriveWithFrnCfg(uint8_t* out) {
    ArrayList<PhysicalDevice*>* list = nullptr;
    int32_t status = getPdList(&list);
    if (status != 0) return status;
    for (uint16_t i = 0; i < list->getCount(); ++i) {
        PhysicalDevice* pd = list->get(i);
        uint8_t missing = 1;
        if (!pd) continue;
        if ((status = pd->isPdMissing(&missing)) != 0) return status;
        if (missing) continue;
        uint8_t foreign = 0;
        if ((status = pd->doesPdContainFrnCfg(&foreign)) != 0) return status;
        if (foreign) {
            *out = 1;
            return 0;
        }
    }
    *out = 0;
    return 0;
}

// An array without VDs counts as optimal. State 3 is the only one accepted; a null VD gives -1,
// and on any failure the answer is 0 along with the status.
int32_t Array::areAllVdsOptimal(uint8_t* out) {
    for (uint16_t i = 0; vds && i < vds->getCount(); ++i) {
        uint8_t state = 0;
        int32_t status = vds->get(i) ? vds->get(i)->getState(&state) : -1;
        if (status != 0 || state != 3) {
            *out = 0;
            return status;
        }
    }
    *out = 1;
    return 0;
}

namespace {

// Drives of the arrays of all the VD's spans.
int32_t totalSpanDrives(VirtualDisk* vd, uint32_t* out) {
    ArrayList<Span*>* spans = nullptr;
    int32_t status = vd->getSpanList(&spans);
    if (status != 0) return status;
    if (!spans) return -1;
    uint32_t total = 0;
    for (uint16_t i = 0; i < spans->getCount(); ++i) {
        Array* array = nullptr;
        ArrayList<PhysicalDevice*>* pds = nullptr;
        if (!spans->get(i)) return -1;
        if ((status = spans->get(i)->getArray(&array)) != 0) return status;
        // getPdList refuses a missing array, so one missing span makes the whole count fail
        // instead of giving a total that is too low.
        if ((status = array->getPdList(&pds)) != 0) return status;
        total += pds->getCount();
    }
    *out = total;
    return 0;
}

}  // namespace

// Both adapter flags are read first because they decide how much of each drive a VD takes. One
// null VD or one failed read fails the whole call, so a caller never sees a partial map.
int32_t Array::getSpaceUsageInfo(ArrayList<ArraySpaceInfo*>** out) {
    RaidManager* manager = RaidManager::getInstance(getController());
    Adapter* adapter = nullptr;
    if (!manager || manager->getAdapter(&adapter) != 0 || !adapter) return -1;
    uint8_t r1e = 0, srl03 = 1;
    int32_t status = adapter->isEnhancedRaid1Esupported(&r1e);
    if (status != 0) return status;
    if ((status = adapter->isSRL03Supported(&srl03)) != 0) return status;
    if ((status = requirePresent()) != 0) return status;
    if (!vds) return -1;

    std::vector<VirtualDisk*> sorted;
    for (uint16_t i = 0; i < vds->getCount(); ++i) sorted.push_back(vds->get(i));
    for (VirtualDisk* vd : sorted)
        if (!vd) return -1;

    if (sorted.size() == 1) {
        uint8_t srl = 0;
        if (sorted[0]->getSrl(&srl) != 0) return -1;
        // In this case the VD's own start and size are the whole answer. No free extent is listed,
        // so getFreeSpaceList returns 13 for such an array.
        if (srl == 3 && !r1e) {
            uint64_t start = 0, size = 0;
            if (sorted[0]->getStartBlock(&start) != 0 || sorted[0]->getDataSizeInBlocks(&size) != 0) return -1;
            ArrayList<ArraySpaceInfo*>* one = new ArrayList<ArraySpaceInfo*>(4);
            one->add(new ArraySpaceInfo(start, size, sorted[0]));
            *out = one;
            return 0;
        }
    }

    // The start blocks are read before sorting, since a comparison function could not report a
    // failed read.
    std::vector<std::pair<uint64_t, VirtualDisk*>> byStart;
    for (VirtualDisk* vd : sorted) {
        uint64_t start = 0;
        if (vd->getStartBlock(&start) != 0) return -1;
        byStart.emplace_back(start, vd);
    }
    std::sort(byStart.begin(), byStart.end(),
              [](const std::pair<uint64_t, VirtualDisk*>& a, const std::pair<uint64_t, VirtualDisk*>& b) {
                  return a.first < b.first;
              });

    uint64_t arraySize = 0;
    if ((status = getSize(&arraySize)) != 0) return status;
    // The deleter frees the extents together with the list on each early return below; release()
    // hands both to the caller at the end.
    std::unique_ptr<ArrayList<ArraySpaceInfo*>, void (*)(ArrayList<ArraySpaceInfo*>*)> result(
        new ArrayList<ArraySpaceInfo*>(4), deleteExtents);
    uint64_t cursor = 0;
    for (const auto& entry : byStart) {
        uint64_t start = entry.first;
        VirtualDisk* vd = entry.second;
        // A gap before the VD is free space. With array size 1000 and VDs of 300 at 100 and 200 at
        // 600, the list is free 0-100, VD 100-400, free 400-600, VD 600-800, free 800-1000.
        if (cursor < start) {
            result->add(new ArraySpaceInfo(cursor, start - cursor, nullptr));
            cursor = start;
        }
        uint64_t dataSize = 0;
        uint8_t level = 0, depth = 0;
        if (vd->getDataSizeInBlocks(&dataSize) != 0 || vd->getPrl(&level) != 0 || vd->getSpanDepth(&depth) != 0 ||
            depth == 0)
            return -1;
        uint64_t extent = 0;
        // A spanned VD takes the full array under this flag, so no room is left behind it.
        if (depth > 1 && srl03) {
            extent = arraySize;
        } else {
            uint8_t n = 0;
            if (vd->getNumDrivesPerSpan(&n) != 0 || n == 0) return -1;
            RaidRule rule = RaidLevelTable::rule(level, RaidLevelTable::kConfigured);
            // A spanned mirror in this mode spreads its data over the drives of all spans, so the
            // undivided size goes with the total drive count. Otherwise each span holds an equal
            // share: 6000 blocks at depth 2 put 3000 on this array's n drives.
            if (rule.isMirror() && r1e && depth != 1) {
                uint32_t total = 0;
                if ((status = totalSpanDrives(vd, &total)) != 0) return status;
                if (!rule.perDrive(dataSize, total, &extent)) return -1;
            } else if (rule.dataDrives(n) <= 0 || !rule.perDrive(dataSize / depth, n, &extent)) {
                return -1;
            }
        }
        result->add(new ArraySpaceInfo(cursor, extent, vd));
        cursor += extent;
    }
    if (cursor < arraySize) result->add(new ArraySpaceInfo(cursor, arraySize - cursor, nullptr));
    *out = result.release();
    return 0;
}

// Ownership is split here: extents with a VD are deleted, free ones move to the new list, and then
// only the emptied shell of the usage list is deleted. Using deleteExtents on it would destroy the
// extents just moved.
int32_t Array::getFreeSpaceList(ArrayList<ArraySpaceInfo*>** out) {
    int32_t status = requirePresent();
    if (status != 0) return status;
    ArrayList<ArraySpaceInfo*>* usage = nullptr;
    if ((status = getSpaceUsageInfo(&usage)) != 0) return status;
    ArrayList<ArraySpaceInfo*>* free = new ArrayList<ArraySpaceInfo*>(4);
    for (uint16_t i = 0; i < usage->getCount(); ++i) {
        ArraySpaceInfo* extent = usage->get(i);
        if (extent->getVd())
            delete extent;
        else
            free->add(extent);
    }
    delete usage;
    // Callers get status 13 and no list, never an empty list.
    if (free->getCount() == 0) {
        delete free;
        return 13;
    }
    *out = free;
    return 0;
}

// An extent counts blocks per drive, so the level and the number of drives in the list are needed
// to get capacity. Without a first VD there is no level and the call fails.
int32_t Array::getUsableSize(const ArraySpaceInfo* extent, uint64_t* out) {
    int32_t status = requirePresent();
    if (status != 0) return status;
    if (!vds || vds->getCount() == 0 || !vds->get(0) || !extent) return -1;
    uint8_t level = 0;
    if ((status = vds->get(0)->getPrl(&level)) != 0) return status;
    uint32_t n = pds ? pds->getCount() : 0;
    return RaidLevelTable::rule(level, RaidLevelTable::kConfigured).capacity(extent->getNumBlocks(), n, out) ? 0 : -1;
}

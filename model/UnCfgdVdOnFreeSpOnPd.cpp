// A new-VD request in a free extent of an existing drive group.
#include "model/UnCfgdVdOnFreeSpOnPd.h"

#include "model/Adapter.h"
#include "model/ArrayHmg.h"
#include "model/DiskGroup.h"
#include "model/RaidLevelTable.h"
#include "model/VirtualDisk.h"

namespace {

VirtualDisk* firstVd(Array* array) {
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (!array || array->getVdList(&vds) != 0 || !vds || vds->getCount() == 0) return nullptr;
    return vds->get(0);
}

uint32_t driveCount(Array* array) {
    ArrayList<PhysicalDevice*>* pds = nullptr;
    return array && array->getPdList(&pds) == 0 ? pds->getCount() : 0;
}

}  // namespace

UnCfgdVdOnFreeSpOnPd* UnCfgdVdOnFreeSpOnPd::create(Controller* controller, DiskGroup* group) {
    if (!controller || !group) return nullptr;
    UnCfgdVdOnFreeSpOnPd* request = new UnCfgdVdOnFreeSpOnPd(controller, group);
    if (!request->readDefaults()) {
        delete request;
        return nullptr;
    }
    uint8_t encryption = 0;
    if (request->getGroupEncryptionType(&encryption) == 0) request->setEncryptionType(encryption);
    return request;
}

Array* UnCfgdVdOnFreeSpOnPd::firstArray() const {
    ArrayList<Array*>* arrays = nullptr;
    if (!group || group->getArrayList(&arrays) != 0 || arrays->getCount() == 0) return nullptr;
    return arrays->get(0);
}

int32_t UnCfgdVdOnFreeSpOnPd::getGroupEncryptionType(uint8_t* out) {
    Array* array = firstArray();
    uint8_t homogeneous = 0;
    if (!array || array->isHomogeneous(&homogeneous) != 0 || !homogeneous) return -1;
    VirtualDisk* vd = firstVd(array);
    return vd ? vd->getEncryptionType(out) : -1;
}

int32_t UnCfgdVdOnFreeSpOnPd::getConfigurableRaidLevelList(ArrayList<uint8_t>** out, uint8_t) {
    Array* array = firstArray();
    uint8_t homogeneous = 0;
    if (!array || array->isHomogeneous(&homogeneous) != 0 || !homogeneous) return -1;
    VirtualDisk* vd = firstVd(array);
    uint8_t level = 0, depth = 0, r1e = 0;
    if (!vd) return -1;
    int32_t status = vd->getPrl(&level);
    if (status != 0) return status;
    if ((status = vd->getSpanDepth(&depth)) != 0) return status;
    Adapter* own = adapter();
    if (own) own->isEnhancedRaid1Esupported(&r1e);
    int32_t result = RaidLevelTable::levelForDepth(level, depth, r1e != 0);
    if (result < 0) return -1;
    ArrayList<uint8_t>* list = new ArrayList<uint8_t>(4);
    list->add(static_cast<uint8_t>(result));
    *out = list;
    return 0;
}

int32_t UnCfgdVdOnFreeSpOnPd::getFreeSpaceList(ArrayList<ArraySpaceInfo*>** out) {
    ArrayHmg* array = dynamic_cast<ArrayHmg*>(firstArray());
    if (!array) return -1;
    ArrayList<ArraySpaceInfo*>* free = nullptr;
    int32_t status = array->getFreeSpaceList(&free);
    if (status != 0) return status;
    for (uint16_t i = 0; i < free->getCount(); ++i) {
        uint64_t usable = 0;
        if ((status = array->getUsableSize(free->get(i), &usable)) != 0) {
            deleteExtents(free);
            return status;
        }
    }
    *out = free;
    return 0;
}

int32_t UnCfgdVdOnFreeSpOnPd::setSpaceInfo(ArraySpaceInfo* value) {
    if (!value) return -1;
    extent = value;
    return 0;
}

int32_t UnCfgdVdOnFreeSpOnPd::getSpaceInfo(ArraySpaceInfo** out) const {
    if (!extent) return -1;
    *out = extent;
    return 0;
}

int32_t UnCfgdVdOnFreeSpOnPd::getAvailableSize(uint64_t* out) {
    ArrayList<Array*>* arrays = nullptr;
    if (!extent || !group || raidLevel == kLevelUnset || group->getArrayList(&arrays) != 0) return -1;
    RaidRule rule = RaidLevelTable::rule(raidLevel, RaidLevelTable::kRequest);
    uint64_t blocks = align(extent->getNumBlocks()), total = 0;
    for (uint16_t i = 0; i < arrays->getCount(); ++i) {
        uint64_t data = 0;
        if (!rule.capacity(blocks, driveCount(arrays->get(i)), &data)) return -1;
        total += data;
    }
    *out = total;
    return 0;
}

int32_t UnCfgdVdOnFreeSpOnPd::computeVdSize(uint64_t* out, uint64_t requested) {
    if (raidLevel == kLevelUnset) return -1;
    Adapter* own = adapter();
    if (!own) return -1;
    uint8_t r1e = 0;
    own->isEnhancedRaid1Esupported(&r1e);
    ArrayList<Array*>* arrays = nullptr;
    if (!firstVd(firstArray()) || group->getArrayList(&arrays) != 0 || arrays->getCount() == 0) return -1;
    uint64_t perArray = requested / arrays->getCount(), mask = 0, total = 0;
    getStripeAlignMask(&mask);
    uint32_t allDrives = 0;
    for (uint16_t i = 0; i < arrays->getCount(); ++i) allDrives += driveCount(arrays->get(i));
    RaidRule rule = RaidLevelTable::rule(raidLevel, RaidLevelTable::kRequest);
    // An enhanced mirror spreads the size over the drives of all arrays.
    bool spread = rule.isMirror() && r1e && !(arrays->getCount() == 1 && allDrives <= 2);
    for (uint16_t i = 0; i < arrays->getCount(); ++i) {
        uint32_t n = driveCount(arrays->get(i));
        uint64_t blocks = 0, data = 0;
        if (n == 0) return -1;
        if (spread) {
            if (!rule.perDrive(requested, allDrives, &blocks) || !rule.capacity(blocks & mask, n, &data)) return -1;
        } else if (!rule.fit(perArray, n, mask, &data)) {
            return -1;
        }
        total += data;
    }
    *out = total;
    return 0;
}

int32_t UnCfgdVdOnFreeSpOnPd::checkVdSize(uint64_t* out) {
    *out = 0;
    Adapter* own = adapter();
    if (!own) return -1;
    uint8_t flashCache = 0;
    own->isCtrlSelkoVastaRaid(&flashCache);
    if (!(flashCache && sizeCheck)) {
        uint64_t available = 0;
        int32_t status = getAvailableSize(&available);
        if (status != 0) return status;
        if (size == 0 || size > available) return -1;
    }
    uint64_t valid = 0;
    if (getValidVdSize(&valid) != 0 || valid != size) return -1;
    uint8_t slicing = 0;
    if (own->isMultiSpanRaidLevel(raidLevel) && (own->isSlicingSupportedWithSpanning(&slicing) != 0 || !slicing))
        return -1;
    *out = 1;
    return 0;
}

int32_t UnCfgdVdOnFreeSpOnPd::hasVd() const { return firstVd(firstArray()) ? 0 : -1; }

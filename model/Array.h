// One row of drives of a drive group, its VDs and dedicated spares, and its extents.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "model/ArrayData.h"
#include "model/ArraySpaceInfo.h"
#include "model/RaidElement.h"

class DiskGroup;
class PhysicalDevice;
class Spare;
class VirtualDisk;

// Owner: the configuration snapshot (RmCfg). Owns its data object and its three lists,
// not the drives, VDs or spares in them. On destruction it unlinks itself from its spares
// and from the drives that still point at it.
class Array : public RaidElement {
public:
    Array(ArrayData* data, Controller* controller) : RaidElement(data, controller), data(data) {}
    ~Array() override;

    virtual int32_t isHomogeneous(uint8_t* out) = 0;
    virtual int32_t isRedundant(uint8_t* out) = 0;

    int32_t setDiskGroup(DiskGroup* group) {
        diskGroup = group;
        return 0;
    }
    int32_t addVd(VirtualDisk* vd);
    int32_t addPd(PhysicalDevice* pd);
    int32_t addSpare(Spare* spare);
    // -1 when the array is missing or has no drive list.
    int32_t getPdList(ArrayList<PhysicalDevice*>** out);
    int32_t getVdList(ArrayList<VirtualDisk*>** out);
    int32_t getSpareList(ArrayList<Spare*>** out) {
        *out = spares;
        return 0;
    }
    int32_t getDiskGroup(DiskGroup** out);

    int32_t getSize(uint64_t* out);
    int32_t getArrayRef(uint16_t* out);
    int32_t getMaxLdPerArray(uint8_t* out);
    int32_t isMissing(uint8_t* out) { return data->isMissing(out); }
    int32_t getMinPdSize(uint64_t* out);
    int32_t updateSize();
    int32_t hasDriveWithFrnCfg(uint8_t* out);
    int32_t areAllVdsOptimal(uint8_t* out);

    // The extents in block order, new; the caller deletes the extents and the list.
    int32_t getSpaceUsageInfo(ArrayList<ArraySpaceInfo*>** out);
    // Only the free extents, new; 13 when there is none.
    int32_t getFreeSpaceList(ArrayList<ArraySpaceInfo*>** out);
    // Capacity of an extent of this array, by the first VD's level.
    int32_t getUsableSize(const ArraySpaceInfo* extent, uint64_t* out);

private:
    int32_t requirePresent();

    ArrayData* data;  // the base's data object, typed
    ArrayList<PhysicalDevice*>* pds = nullptr;
    ArrayList<VirtualDisk*>* vds = nullptr;
    DiskGroup* diskGroup = nullptr;
    ArrayList<Spare*>* spares = nullptr;
};

// Deletes the extents of a list and the list.
void deleteExtents(ArrayList<ArraySpaceInfo*>* list);

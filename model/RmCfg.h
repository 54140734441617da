// A configuration snapshot: the drive groups, arrays, VDs and spares of one configuration.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"

class Array;
class DiskGroup;
class Spare;
class VdId;
class VirtualDisk;

// Owns its four lists, every drive group, array and VD in them, every spare of the
// configuration (the global ones of its spare list and the dedicated ones of its arrays,
// each once) and the configuration block. Drives belong to the data source; deleting a
// snapshot unlinks them, so a snapshot must go before the source's next initialize.
// The spares die with the snapshot (nothing else owns them; left alive they would leak at
// every refresh): a Spare* taken from a snapshot must not be kept past it, it would point at
// freed memory.
class RmCfg {
public:
    RmCfg() {}
    virtual ~RmCfg();
    RmCfg(const RmCfg&) = delete;
    RmCfg& operator=(const RmCfg&) = delete;

    ArrayList<DiskGroup*>* getDiskGroupList() const { return diskGroups; }
    ArrayList<Array*>* getArrayList() const { return arrays; }
    ArrayList<VirtualDisk*>* getVdList() const { return vds; }
    ArrayList<Spare*>* getSpareList() const { return spares; }
    int32_t getId() const { return id; }
    uint8_t isForeign() const { return foreign; }
    const uint8_t* getCfgData() const { return cfgData; }

    // Setting a list replaces the pointer; the snapshot owns the new list from then on.
    int32_t setDiskGroupList(ArrayList<DiskGroup*>* list) { return set(diskGroups, list); }
    int32_t setArrayList(ArrayList<Array*>* list) { return set(arrays, list); }
    int32_t setVdList(ArrayList<VirtualDisk*>* list) { return set(vds, list); }
    int32_t setSpareList(ArrayList<Spare*>* list) { return set(spares, list); }
    int32_t setId(int32_t value) { return set(id, value); }
    // Takes the block, allocated with new[].
    int32_t setCfgData(uint8_t* block) { return set(cfgData, block); }
    int32_t setForeign(uint8_t value) { return set(foreign, value); }

    int32_t addVd(VirtualDisk* vd);
    int32_t addArray(Array* array);
    // Changes nothing: a deleted VD stays in the snapshot until the next refresh.
    int32_t deleteVd(VdId* id, uint8_t first, uint8_t second, uint8_t third);

private:
    template <typename T>
    static int32_t set(T& field, T value) {
        field = value;
        return 0;
    }

    int32_t id = 0;
    ArrayList<DiskGroup*>* diskGroups = nullptr;
    ArrayList<Array*>* arrays = nullptr;
    ArrayList<VirtualDisk*>* vds = nullptr;
    ArrayList<Spare*>* spares = nullptr;
    uint8_t* cfgData = nullptr;
    uint8_t foreign = 0;
};

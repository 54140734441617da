// A new-VD request in a free extent of an existing drive group.
#pragma once

#include "model/ArraySpaceInfo.h"
#include "model/UnConfiguredVd.h"

class Array;
class DiskGroup;

class UnCfgdVdOnFreeSpOnPd : public UnConfiguredVd {
public:
    UnCfgdVdOnFreeSpOnPd(Controller* controller, DiskGroup* group)
        : UnConfiguredVd(controller, 0, 0, 0, 0, 0), group(group) {}
    // Null without a controller or group, or when the defaults cannot be read.
    static UnCfgdVdOnFreeSpOnPd* create(Controller* controller, DiskGroup* group);

    int32_t getConfigurableRaidLevelList(ArrayList<uint8_t>** out, uint8_t ssdOnly) override;
    // The first array's free extents, new; each must give a usable size.
    int32_t getFreeSpaceList(ArrayList<ArraySpaceInfo*>** out);
    // The chosen extent, not owned; null is refused.
    int32_t setSpaceInfo(ArraySpaceInfo* extent);
    int32_t getSpaceInfo(ArraySpaceInfo** out) const;
    int32_t isFreeSpaceRequest() const { return 1; }
    DiskGroup* getDiskGroup() const { return group; }
    int32_t getAvailableSize(uint64_t* out) override;
    int32_t computeVdSize(uint64_t* out, uint64_t requested) override;
    int32_t checkVdSize(uint64_t* out) override;
    void setSizeCheck(uint8_t value) { sizeCheck = value; }
    uint8_t getSizeCheck() const { return sizeCheck; }
    int32_t getGroupEncryptionType(uint8_t* out);
    // 0 when the group's first array holds a VD, else -1.
    int32_t hasVd() const;

private:
    Array* firstArray() const;

    DiskGroup* group;
    ArraySpaceInfo* extent = nullptr;  // not owned
    uint8_t sizeCheck = 0;
};

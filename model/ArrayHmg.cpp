// The one concrete array.
#include "model/ArrayHmg.h"

#include "model/RaidLevelTable.h"
#include "model/VirtualDisk.h"

// Builds the array only from data that really is array data, and judges redundancy by the level of
// the VD at index 0.
RaidElement* ArrayHmg::create(RaidElementData* data, Controller* controller) {
    ArrayData* typed = dynamic_cast<ArrayData*>(data);
    // On null the data object has not been taken over.
    return typed ? new ArrayHmg(typed, controller) : nullptr;
}

int32_t ArrayHmg::isHomogeneous(uint8_t* out) {
    *out = 1;
    return 0;
}

int32_t ArrayHmg::isRedundant(uint8_t* out) {
    ArrayList<VirtualDisk*>* list = nullptr;
    // Without a VD there is no level to judge by.
    if (getVdList(&list) != 0 || !list || list->getCount() == 0 || !list->get(0)) return -1;
    uint8_t level = 0;
    int32_t status = list->get(0)->getPrl(&level);
    if (status != 0) return status;
    *out = RaidLevelTable::rule(level, RaidLevelTable::kConfigured).isRedundant() ? 1 : 0;
    return 0;
}

/*
 * Answers an array's size, reference and presence from a record that belongs to the configuration,
 * in whichever of two layouts was attached. The standard record is looked at first, then the
 * extended one, and with neither the array counts as missing. A size change is made in that shared
 * record and sent to the controller from there, so it is undone when the command fails.
 */
#include "mfi/ArrayDataMfi.h"

#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "mfi/MfiCommand.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

namespace {

// Both layouts keep the size in the first 8 bytes.
template <typename Record>
void storeSize(Record* record, uint64_t size) {
    std::memcpy(&record->size, &size, sizeof(size));
}

}  // namespace

int32_t ArrayDataMfi::getSize(uint64_t* out) {
    if (arrayEntry != nullptr) {
        *out = arrayEntry->size;
        return 0;
    }
    if (arrayExtEntry != nullptr) {
        *out = arrayExtEntry->size;
        return 0;
    }
    return -1;
}

int32_t ArrayDataMfi::getArrayRef(uint16_t* out) {
    if (arrayEntry != nullptr) {
        *out = arrayEntry->arrayRef;
        return 0;
    }
    if (arrayExtEntry != nullptr) {
        *out = arrayExtEntry->arrayRef;
        return 0;
    }
    return -1;
}

int32_t ArrayDataMfi::getMaxLdPerArray(uint8_t* out) {
    RaidManager* model = RaidManager::getInstance(getController());
    Adapter* adapter = nullptr;
    // The limit belongs to the controller, so it is asked of the adapter in the model and not of
    // the record.
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr) return -1;
    uint8_t value = 0;
    int32_t status = adapter->getMaxLdPerArray(&value);
    if (status == 0) *out = value;
    return status;
}

int32_t ArrayDataMfi::isMissing(uint8_t* out) {
    *out = (arrayEntry == nullptr && arrayExtEntry == nullptr) ? 1 : 0;
    return 0;
}

int32_t ArrayDataMfi::setSize(uint64_t size) {
    uint64_t old = 0;
    // Fetches the value to restore and also proves a record is attached, so the else branch below
    // can rely on the extended one.
    if (getSize(&old) != 0) return -1;
    int32_t status;
    if (arrayEntry != nullptr) {
        storeSize(arrayEntry, size);
        status = sendDcmd(getController(), VX_DCMD_CFG_ARRAY_04060000, DcmdMbox(), arrayEntry, sizeof(VX_ARRAY));
        if (status != 0) storeSize(arrayEntry, old);
    } else {
        storeSize(arrayExtEntry, size);
        status = sendDcmd(getController(), VX_DCMD_CFG_ARRAY_04060000, DcmdMbox(), arrayExtEntry, sizeof(VX_ARRAY_EXT));
        if (status != 0) storeSize(arrayExtEntry, old);
    }
    return status;
}

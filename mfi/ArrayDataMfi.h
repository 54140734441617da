// An array's data: its array record inside the configuration record (not owned), standard
// (288 bytes) or extended (544 bytes) as the controller lays them out.
#pragma once

#include "firmware/ConfigData.h"
#include "mfi/ArrayIdMfi.h"
#include "model/ArrayData.h"

// Owns its id (through the base). Without a record the array is missing.
class ArrayDataMfi : public ArrayData {
public:
    ArrayDataMfi(Controller* controller, ArrayIdMfi* id) : ArrayData(controller, id) {}
    void setArrayRecord(VX_ARRAY* record) { arrayEntry = record; }
    void setArrayExtRecord(VX_ARRAY_EXT* record) { arrayExtEntry = record; }

    int32_t getSize(uint64_t* out) override;
    int32_t getArrayRef(uint16_t* out) override;
    int32_t getMaxLdPerArray(uint8_t* out) override;
    int32_t isMissing(uint8_t* out) override;
    // Writes the record back with the new size; the old size stays when the write fails.
    int32_t setSize(uint64_t size) override;

private:
    VX_ARRAY* arrayEntry = nullptr;
    VX_ARRAY_EXT* arrayExtEntry = nullptr;
};

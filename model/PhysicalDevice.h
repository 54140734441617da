// The model's element for one drive; forwards to its PdData and links array and spare.
#pragma once

#include <cstdint>
#include <string>

#include "model/PdData.h"
#include "model/RaidElement.h"

class Array;
class Spare;

// Owner: the configuration source's drive list (until its next initialize). Owns its data
// object. The array and spare links are not owned; the array and the spare clear them when
// they are destroyed, so a drive never points at a freed snapshot element.
class PhysicalDevice : public RaidElement {
public:
    PhysicalDevice(PdData* data, Controller* controller) : RaidElement(data, controller), data(data) {}
    static RaidElement* create(RaidElementData* data, Controller* controller);

    int32_t setArray(Array* value) {
        array = value;
        return 0;
    }
    int32_t setSpare(Spare* value) {
        spare = value;
        return 0;
    }
    int32_t getArray(Array** out) {
        *out = array;
        return 0;
    }
    Spare* getSpare() const { return spare; }

    // One forwarder per data operation, same name, arguments and result.
#define RAV_PD_OP(result, name, params, args) \
    result name params { return data->name args; }
#include "model/PdDataOps.def"
#undef RAV_PD_OP
    int32_t getEnclSlot(uint16_t* encl, uint8_t* slot) { return data->getEnclSlot(encl, slot); }
    int32_t getListedFwState(uint16_t* out) { return data->getListedFwState(out); }
    int32_t readRecord() { return data->readRecord(); }
    int32_t recordStatus() const { return data->recordStatus(); }
    // For a drive isPdMissing calls missing: the status of its record read that failed, 0 when the
    // controller does not have the drive.
    int32_t unreadStatus() const;

private:
    PdData* data;  // the base's data object, typed
    Array* array = nullptr;
    Spare* spare = nullptr;
};

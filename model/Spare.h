// The model's element for one hot spare: its drive and, when dedicated, its arrays.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "model/RaidElement.h"
#include "model/SpareData.h"

class Array;
class PhysicalDevice;

// Owner: the configuration snapshot (RmCfg), global and dedicated spares alike. Owns its
// data object and its dedicated-arrays list, not the arrays or the drive; clears the
// drive's link to it when destroyed.
class Spare : public RaidElement {
public:
    Spare(SpareData* data, Controller* controller) : RaidElement(data, controller), data(data) {}
    ~Spare() override;
    static RaidElement* create(RaidElementData* data, Controller* controller);

    int32_t setPd(PhysicalDevice* value) {
        pd = value;
        return 0;
    }
    // -1 when no drive is recorded.
    int32_t getPd(PhysicalDevice** out);
    int32_t addArray(Array* array);
    // Removes the first occurrence; the array calls it when it is destroyed.
    void removeArray(Array* array);
    // -1 for a global spare.
    int32_t getArrayList(ArrayList<Array*>** out);
    bool isDedicated() const { return arrays != nullptr; }
    int32_t getEnclAffinity(uint8_t* out) { return data->isEnclAffinity(out); }
    int32_t isRevertible(uint8_t* out) { return data->isRevertible(out); }
    // The dedicated arrays' reference numbers, "%d" joined with ", "; unreadable ones left out.
    std::string getDedicatedArrayText();
    std::string showSpareInfoLegacy();

private:
    SpareData* data;  // the base's data object, typed
    PhysicalDevice* pd = nullptr;
    ArrayList<Array*>* arrays = nullptr;
};

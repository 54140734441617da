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

    int32_t PdInfo(json::Object& info) { return data->PdInfo(info); }
    int32_t PdInfoRow(json::Object& row) { return data->PdInfoRow(row); }
    int32_t PdInfoDetail(json::Object& info) { return data->PdInfoDetail(info); }
    std::string getPdLegend() { return data->getPdLegend(); }
    std::string getJbodLegend() { return data->getJbodLegend(); }
    int32_t setState(uint8_t state) { return data->setState(state); }
    int32_t getEnclIndex(uint8_t* out) { return data->getEnclIndex(out); }
    int32_t getEnclDeviceId(uint16_t* out) { return data->getEnclDeviceId(out); }
    int32_t getSlotNumber(uint8_t* out) { return data->getSlotNumber(out); }
    int32_t getSeqNum(uint16_t* out) { return data->getSeqNum(out); }
    int32_t getDeviceId(uint16_t* out) { return data->getDeviceId(out); }
    int32_t getRawSize(uint64_t* out) { return data->getRawSize(out); }
    int32_t getNonCoercedSize(uint64_t* out) { return data->getNonCoercedSize(out); }
    int32_t getCoercedSize(uint64_t* out) { return data->getCoercedSize(out); }
    int32_t getFwState(uint16_t* out) { return data->getFwState(out); }
    int32_t getProgress(uint8_t* record) { return data->getProgress(record); }
    int32_t getDeviceType(uint8_t* out) { return data->getDeviceType(out); }
    int32_t isPdMissing(uint8_t* out) { return data->isPdMissing(out); }
    int32_t getDeviceInterface(uint8_t* out) { return data->getDeviceInterface(out); }
    int32_t getPhyDeviceType(uint8_t* out) { return data->getPhyDeviceType(out); }
    int32_t getBlockSize(uint16_t* out) { return data->getBlockSize(out); }
    int32_t isConfigurable(uint8_t* out) { return data->isConfigurable(out); }
    int32_t doesPdContainFrnCfg(uint8_t* out) { return data->doesPdContainFrnCfg(out); }
    int32_t isCopyBackAllowedToStart(uint8_t* out) { return data->isCopyBackAllowedToStart(out); }
    int32_t isPDPIEligibile(uint16_t* out) { return data->isPDPIEligibile(out); }
    int32_t isPDdisabledForRemoval() { return data->isPDdisabledForRemoval(); }

private:
    PdData* data;  // the base's data object, typed
    Array* array = nullptr;
    Spare* spare = nullptr;
};

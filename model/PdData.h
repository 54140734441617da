// The drive-data interface behind the PhysicalDevice element.
#pragma once

#include <cstdint>
#include <string>

#include "model/RaidElementData.h"

namespace json {
class Object;
}

// Statuses: 0 success, -1 a failure found without a firmware command, else the command's
// status; values through out-parameters. isPDdisabledForRemoval returns its answer; the
// legends return their text.
class PdData : public RaidElementData {
public:
    enum : uint32_t { kProgressSize = 32 };

    PdData(Controller* controller, RaidElementId* id) : RaidElementData(controller, id) {}
    ~PdData() override {}

    // Reports and legends: the members are added to the given object.
    virtual int32_t PdInfo(json::Object& info) = 0;
    virtual int32_t PdInfoRow(json::Object& row) = 0;
    virtual int32_t PdInfoDetail(json::Object& info) = 0;
    virtual std::string getPdLegend() = 0;
    virtual std::string getJbodLegend() = 0;

    // State, identity and sizes (sizes in blocks).
    virtual int32_t setState(uint8_t state) = 0;
    virtual int32_t getEnclIndex(uint8_t* out) = 0;
    virtual int32_t getEnclDeviceId(uint16_t* out) = 0;
    virtual int32_t getSlotNumber(uint8_t* out) = 0;
    virtual int32_t getSeqNum(uint16_t* out) = 0;
    virtual int32_t getDeviceId(uint16_t* out) = 0;
    virtual int32_t getRawSize(uint64_t* out) = 0;
    virtual int32_t getNonCoercedSize(uint64_t* out) = 0;
    virtual int32_t getCoercedSize(uint64_t* out) = 0;
    virtual int32_t getFwState(uint16_t* out) = 0;

    // Progress: a 32-byte record.
    virtual int32_t getProgress(uint8_t* record) = 0;

    // Device properties.
    virtual int32_t getDeviceType(uint8_t* out) = 0;
    virtual int32_t isPdMissing(uint8_t* out) = 0;
    virtual int32_t getDeviceInterface(uint8_t* out) = 0;
    virtual int32_t getPhyDeviceType(uint8_t* out) = 0;
    virtual int32_t getBlockSize(uint16_t* out) = 0;

    // Configurability.
    virtual int32_t isConfigurable(uint8_t* out) = 0;
    virtual int32_t doesPdContainFrnCfg(uint8_t* out) = 0;

    // Copyback.
    virtual int32_t isCopyBackAllowedToStart(uint8_t* out) = 0;

    // Protection information.
    virtual int32_t isPDPIEligibile(uint16_t* out) = 0;

    // Removal state.
    virtual int32_t isPDdisabledForRemoval() = 0;
};

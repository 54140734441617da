// A drive's data on a RAID-family controller: its _VX_PD_INFO, read once on first use.
#pragma once

#include <memory>

#include "firmware/PdInfo.h"
#include "mfi/PdIdMfi.h"
#include "mfi/UnansweredData.h"

// Owns its id. The getters return the drive-info fetch status without touching their output
// when the fetch fails; the device id comes from the id (0xFFFF for a missing drive), and the
// address too when the id carries it.
class PdDataMfi : public PdDataUnanswered {
public:
    PdDataMfi(Controller* controller, PdIdMfi* id) : PdDataUnanswered(controller, id), pdId(id) {}

    int32_t getDeviceId(uint16_t* out) override;
    int32_t getSeqNum(uint16_t* out) override;
    int32_t getEnclDeviceId(uint16_t* out) override;
    int32_t getEnclIndex(uint8_t* out) override;
    int32_t getSlotNumber(uint8_t* out) override;
    int32_t getFwState(uint16_t* out) override;
    int32_t getCoercedSize(uint64_t* out) override;
    int32_t getDeviceType(uint8_t* out) override;
    int32_t getDeviceInterface(uint8_t* out) override;
    int32_t getPhyDeviceType(uint8_t* out) override;
    int32_t getBlockSize(uint16_t* out) override;
    int32_t getPDPowerState(uint16_t* out) override;
    int32_t isPdMissing(uint8_t* out) override;
    int32_t isConfigurable(uint8_t* out) override;
    int32_t doesPdContainFrnCfg(uint8_t* out) override;
    int32_t setFrnFwState(uint16_t value) override;
    int32_t getFrnFwState(uint8_t* out) override;
    void setFrnPdFlag(uint8_t flag) override { frnPdFlag = flag; }
    int32_t getFrnPdFlag() override { return frnPdFlag; }

private:
    int32_t info(const _VX_PD_INFO** out);
    template <typename T>
    int32_t addressPart(T fromId, T notGiven, T _VX_PD_INFO::*field, T* out);

    PdIdMfi* pdId;  // the base's id, typed
    std::unique_ptr<_VX_PD_INFO> pdInfo;
    uint8_t frnFwState = 0;
    uint8_t frnPdFlag = 0;
};

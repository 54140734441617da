#include "mfi/PdDataMfi.h"

#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "mfi/MfiCommand.h"

int32_t PdDataMfi::info(const _VX_PD_INFO** out) {
    if (!pdInfo) {
        std::unique_ptr<_VX_PD_INFO> fresh(new _VX_PD_INFO);
        std::memset(fresh.get(), 0, sizeof(*fresh));
        DcmdMbox mbox;
        mbox.s[0] = pdId->getDeviceId();
        int32_t status = sendDcmd(getController(), VX_DCMD_PD_GET_INFO, mbox, fresh.get(), sizeof(*fresh));
        if (status != 0) return status;
        pdInfo = std::move(fresh);
    }
    *out = pdInfo.get();
    return 0;
}

#define RAV_PD_FIELD(name, type, expr)   \
    int32_t PdDataMfi::name(type* out) { \
        const _VX_PD_INFO* pd = nullptr; \
        int32_t status = info(&pd);      \
        if (status != 0) return status;  \
        *out = static_cast<type>(expr);  \
        return 0;                        \
    }

RAV_PD_FIELD(getSeqNum, uint16_t, pd->seqNum)
RAV_PD_FIELD(getFwState, uint16_t, pd->fwState)
RAV_PD_FIELD(getCoercedSize, uint64_t, pd->coercedSize)
RAV_PD_FIELD(getDeviceType, uint8_t, pd->scsiDevType)
RAV_PD_FIELD(getDeviceInterface, uint8_t, pd->interfaceType >> 4)
RAV_PD_FIELD(getPhyDeviceType, uint8_t, pd->mediaType)
RAV_PD_FIELD(getBlockSize, uint16_t, pd->blockSize == 0 ? 512 : pd->blockSize)
RAV_PD_FIELD(getPDPowerState, uint16_t, pd->powerState)
RAV_PD_FIELD(doesPdContainFrnCfg, uint8_t, (pd->driveTypeFlags & kPdTypeForeign) ? 1 : 0)
RAV_PD_FIELD(isConfigurable, uint8_t, pd->fwState == kPdUnconfiguredGood ? 1 : 0)

#undef RAV_PD_FIELD

int32_t PdDataMfi::getDeviceId(uint16_t* out) {
    *out = pdId->getDeviceId();
    return 0;
}

// A part of the drive's address: from its id when the id carries it, else from the drive info.
template <typename T>
int32_t PdDataMfi::addressPart(T fromId, T notGiven, T _VX_PD_INFO::*field, T* out) {
    if (fromId != notGiven) {
        *out = fromId;
        return 0;
    }
    const _VX_PD_INFO* pd = nullptr;
    int32_t status = info(&pd);
    if (status == 0) *out = pd->*field;
    return status;
}

int32_t PdDataMfi::getEnclDeviceId(uint16_t* out) {
    return addressPart<uint16_t>(pdId->getEnclDeviceId(), 0xFFFF, &_VX_PD_INFO::enclDeviceId, out);
}

int32_t PdDataMfi::getEnclIndex(uint8_t* out) {
    return addressPart<uint8_t>(pdId->getEnclIndex(), 255, &_VX_PD_INFO::enclIndex, out);
}

int32_t PdDataMfi::getSlotNumber(uint8_t* out) {
    return addressPart<uint8_t>(pdId->getSlot(), 255, &_VX_PD_INFO::slotNumber, out);
}

int32_t PdDataMfi::isPdMissing(uint8_t* out) {
    const _VX_PD_INFO* pd = nullptr;
    *out = info(&pd) != 0 ? 1 : 0;
    return 0;
}

int32_t PdDataMfi::setFrnFwState(uint16_t value) {
    frnFwState = static_cast<uint8_t>(value);
    return 0;
}

int32_t PdDataMfi::getFrnFwState(uint8_t* out) {
    *out = frnFwState;
    return 0;
}

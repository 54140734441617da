// The controller-data interface behind the Adapter element.
#pragma once

#include <cstdint>

#include "frontend/model/ArrayList.h"
#include "model/RaidElementData.h"

class PhysicalDevice;
class VdId;
class VirtualDisk;

// Statuses: 0 success, -1 a failure found without a firmware command, else the command's
// status. Answers come through out-parameters; isMultiSpanRaidLevel returns its answer.
// Setters only stage into a cached record; the matching end operation writes it.
class AdapterData : public RaidElementData {
public:
    AdapterData(Controller* controller, RaidElementId* id) : RaidElementData(controller, id) {}
    ~AdapterData() override {}

    // Controller-settings update.
    virtual int32_t beginCtlrPropUpdate() = 0;
    virtual int32_t endCtlrPropUpdate() = 0;
    virtual int32_t endCtlrPropExtUpdate() = 0;

    // Boot device.
    virtual int32_t setBootVd(VirtualDisk* vd) = 0;
    virtual int32_t setBootVd(PhysicalDevice* pd) = 0;
    virtual int32_t unsetBootVd() = 0;
    // New id owned by the caller; null when the boot device is not a VD.
    virtual int32_t getBootVdId(VdId** out) = 0;
    // 0xFFFF when the boot device is not a drive.
    virtual int32_t getBootPdDevId(uint16_t* out) = 0;

    // BIOS-data update.
    virtual int32_t beginBIOSDataUpdate() = 0;
    virtual int32_t endBIOSDataUpdate() = 0;

    // Rules and defaults for new virtual drives.
    virtual int32_t isAllowHDDSSDMix(uint8_t* out) = 0;
    virtual int32_t isAllowSSDMixInLd(uint8_t* out) = 0;
    virtual int32_t isAllowMixInLd(uint8_t* out) = 0;
    virtual int32_t isSRL03Supported(uint8_t* out) = 0;
    virtual int32_t isSlicingSupportedWithSpanning(uint8_t* out) = 0;
    virtual int32_t getDefaultWrPolicy(uint8_t* out) = 0;
    virtual int32_t getDefaultRdPolicy(uint8_t* out) = 0;
    virtual int32_t getDefaultCachePolicy(uint8_t* out) = 0;
    virtual int32_t getDefaultWriteCacheBadBBU(uint8_t* out) = 0;
    virtual int32_t getDefaultStrpSz(uint8_t* out) = 0;
    virtual int32_t getMinStrpSz(uint8_t* out) = 0;
    virtual int32_t getMaxStrpSz(uint8_t* out) = 0;
    virtual int32_t getDefaultDiskCachePolicy(uint8_t* out) = 0;
    // New list owned by the caller.
    virtual int32_t getSupportedRaidLevels(ArrayList<uint8_t>** out) = 0;
    // Non-zero for the spanned level codes 32 to 34 and 36.
    virtual int32_t isMultiSpanRaidLevel(uint8_t level) = 0;
    virtual int32_t getMinPdPerSpan(uint8_t* out, uint8_t level) = 0;
    virtual int32_t getMaxPdPerSpan(uint8_t* out, uint8_t level) = 0;
    virtual int32_t getMinSpanCount(uint8_t* out, uint8_t level) = 0;
    virtual int32_t getMaxSpanCount(uint8_t* out, uint8_t level) = 0;
    // New lists owned by the caller.
    virtual int32_t getValidStrpSzLst(ArrayList<uint8_t>** out) = 0;
    virtual int32_t getValidWrPolicyLst(ArrayList<uint8_t>** out) = 0;
    virtual int32_t getValidRdPolicyLst(ArrayList<uint8_t>** out) = 0;
    virtual int32_t getValidCachePolicy(ArrayList<uint8_t>** out) = 0;
    virtual int32_t getMaxAllowedVd(uint8_t* out) = 0;
    virtual int32_t getOem(uint32_t* out) = 0;

    // Capabilities and controller mode.
    virtual int32_t isNewFrnCfgAPISupported(uint8_t* out) = 0;
    virtual int32_t beginMuxModeUpdate() = 0;
    virtual int32_t endMuxModeUpdate() = 0;
    virtual int32_t getMaxLdPerArray(uint8_t* out) = 0;

    // SSD cache and the controller-info record (a 2,464-byte buffer).
    virtual int32_t getControllerInfo(uint8_t* buffer) = 0;
    virtual int32_t getMaxConfigurableSSCSize(uint16_t* out) = 0;
    virtual int32_t getCurrentSSCSize(uint16_t* out) = 0;

    virtual int32_t isEnhancedRaid1Esupported(uint8_t* out) = 0;
    virtual int32_t isCtrlSelkoVastaRaid(uint8_t* out) = 0;
};

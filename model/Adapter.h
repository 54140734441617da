// The model's element for one RAID-family controller; forwards to its AdapterData.
#pragma once

#include <cstdint>

#include "model/AdapterData.h"
#include "model/RaidElement.h"

class Controller;
class PhysicalDevice;
class VirtualDisk;

// Owner: the controller's RaidManager (deleted with its snapshot). Owns its data object.
class Adapter : public RaidElement {
public:
    Adapter(AdapterData* data, Controller* controller) : RaidElement(data, controller), data(data) {}
    static RaidElement* create(RaidElementData* data, Controller* controller);

    int32_t beginCtlrPropUpdate() { return data->beginCtlrPropUpdate(); }
    int32_t endCtlrPropUpdate() { return data->endCtlrPropUpdate(); }
    int32_t endCtlrPropExtUpdate() { return data->endCtlrPropExtUpdate(); }
    int32_t setBootVd(VirtualDisk* vd) { return data->setBootVd(vd); }
    int32_t setBootVd(PhysicalDevice* pd) { return data->setBootVd(pd); }
    int32_t unsetBootVd() { return data->unsetBootVd(); }
    int32_t beginBIOSDataUpdate() { return data->beginBIOSDataUpdate(); }
    int32_t endBIOSDataUpdate() { return data->endBIOSDataUpdate(); }
    int32_t isAllowHDDSSDMix(uint8_t* out) { return data->isAllowHDDSSDMix(out); }
    int32_t isAllowSSDMixInLd(uint8_t* out) { return data->isAllowSSDMixInLd(out); }
    int32_t isAllowMixInLd(uint8_t* out) { return data->isAllowMixInLd(out); }
    int32_t isSRL03Supported(uint8_t* out) { return data->isSRL03Supported(out); }
    int32_t isSlicingSupportedWithSpanning(uint8_t* out) { return data->isSlicingSupportedWithSpanning(out); }
    int32_t getDefaultWrPolicy(uint8_t* out) { return data->getDefaultWrPolicy(out); }
    int32_t getDefaultRdPolicy(uint8_t* out) { return data->getDefaultRdPolicy(out); }
    int32_t getDefaultCachePolicy(uint8_t* out) { return data->getDefaultCachePolicy(out); }
    int32_t getDefaultWriteCacheBadBBU(uint8_t* out) { return data->getDefaultWriteCacheBadBBU(out); }
    int32_t getDefaultStrpSz(uint8_t* out) { return data->getDefaultStrpSz(out); }
    int32_t getMinStrpSz(uint8_t* out) { return data->getMinStrpSz(out); }
    int32_t getMaxStrpSz(uint8_t* out) { return data->getMaxStrpSz(out); }
    int32_t getDefaultDiskCachePolicy(uint8_t* out) { return data->getDefaultDiskCachePolicy(out); }
    int32_t getSupportedRaidLevels(ArrayList<uint8_t>** out) { return data->getSupportedRaidLevels(out); }
    int32_t isMultiSpanRaidLevel(uint8_t level) { return data->isMultiSpanRaidLevel(level); }
    int32_t getMinPdPerSpan(uint8_t* out, uint8_t level) { return data->getMinPdPerSpan(out, level); }
    int32_t getMaxPdPerSpan(uint8_t* out, uint8_t level) { return data->getMaxPdPerSpan(out, level); }
    int32_t getMinSpanCount(uint8_t* out, uint8_t level) { return data->getMinSpanCount(out, level); }
    int32_t getMaxSpanCount(uint8_t* out, uint8_t level) { return data->getMaxSpanCount(out, level); }
    int32_t getValidStrpSzLst(ArrayList<uint8_t>** out) { return data->getValidStrpSzLst(out); }
    int32_t getValidWrPolicyLst(ArrayList<uint8_t>** out) { return data->getValidWrPolicyLst(out); }
    int32_t getValidRdPolicyLst(ArrayList<uint8_t>** out) { return data->getValidRdPolicyLst(out); }
    int32_t getValidCachePolicy(ArrayList<uint8_t>** out) { return data->getValidCachePolicy(out); }
    int32_t getMaxAllowedVd(uint8_t* out) { return data->getMaxAllowedVd(out); }
    int32_t getOem(uint32_t* out) { return data->getOem(out); }
    int32_t isNewFrnCfgAPISupported(uint8_t* out) { return data->isNewFrnCfgAPISupported(out); }
    int32_t beginMuxModeUpdate() { return data->beginMuxModeUpdate(); }
    int32_t endMuxModeUpdate() { return data->endMuxModeUpdate(); }
    int32_t getMaxLdPerArray(uint8_t* out) { return data->getMaxLdPerArray(out); }
    int32_t getControllerInfo(uint8_t* buffer) { return data->getControllerInfo(buffer); }
    int32_t getMaxConfigurableSSCSize(uint16_t* out) { return data->getMaxConfigurableSSCSize(out); }
    int32_t getCurrentSSCSize(uint16_t* out) { return data->getCurrentSSCSize(out); }
    int32_t isEnhancedRaid1Esupported(uint8_t* out) { return data->isEnhancedRaid1Esupported(out); }
    int32_t isCtrlSelkoVastaRaid(uint8_t* out) { return data->isCtrlSelkoVastaRaid(out); }

    // The boot VD's element from the model's VD list; out untouched when none matches.
    int32_t getBootVd(VirtualDisk** out);
    // The boot drive's element from the model's drive list; out untouched when none matches.
    int32_t getBootPd(PhysicalDevice** out);
    // possible: an SSD cache can be configured; atMax: it is at its maximum size. Always 0.
    int32_t getSSCSizeState(uint8_t* possible, uint8_t* atMax);

private:
    AdapterData* data;  // the base's data object, typed
};

// The model's element for one virtual drive; forwards to its VdData.
#pragma once

#include <cstdint>
#include <string>

#include "model/RaidElement.h"
#include "model/VdData.h"

class Spare;

// Owner: the configuration snapshot (RmCfg). Owns its data object (and through it the
// spans) and its dedicated-spares list, never the spares in it.
class VirtualDisk : public RaidElement {
public:
    VirtualDisk(VdData* data, Controller* controller) : RaidElement(data, controller), data(data) {}
    ~VirtualDisk() override;
    static RaidElement* create(RaidElementData* data, Controller* controller);

    int32_t VdInfo(json::Object& info) { return data->VdInfo(info); }
    int32_t getVdInfo(json::Object& info) { return data->getVdInfo(info); }
    std::string getVdLegend(uint32_t variant) { return data->getVdLegend(variant); }
    std::string getJbodEpdLegend(uint8_t epd) { return data->getJbodEpdLegend(epd); }
    int32_t getDiskCachePolicy(uint8_t* out) { return data->getDiskCachePolicy(out); }
    int32_t getPrl(uint8_t* out) { return data->getPrl(out); }
    int32_t getSrl(uint8_t* out) { return data->getSrl(out); }
    int32_t getNumDrivesPerSpan(uint8_t* out) { return data->getNumDrivesPerSpan(out); }
    int32_t getSpanDepth(uint8_t* out) { return data->getSpanDepth(out); }
    int32_t getState(uint8_t* out) { return data->getState(out); }
    int32_t getVdProgress(uint8_t* record) { return data->getVdProgress(record); }
    int32_t getDataSizeInBlocks(uint64_t* out) { return data->getDataSizeInBlocks(out); }
    int32_t getSpanList(ArrayList<Span*>** out) { return data->getSpanList(out); }
    int32_t getStartBlock(uint64_t* out) { return data->getStartBlock(out); }
    int32_t getEncryptionType(uint8_t* out) { return data->getEncryptionType(out); }
    int32_t beginUpdate() { return data->beginUpdate(); }
    int32_t endUpdate() { return data->endUpdate(); }
    int32_t addSpan(Span* span) { return data->addSpan(span); }
    int32_t markHasFrnCfgDrive() { return data->markHasFrnCfgDrive(); }
    int32_t getPowerPolicy(uint8_t* out) { return data->getPowerPolicy(out); }
    int32_t isVdSSCD() { return data->isVdSSCD(); }
    int32_t getDsblPIInfo(uint8_t* out) { return data->getDsblPIInfo(out); }
    int32_t getCurrentAccessPolicy(uint8_t* out) { return data->getCurrentAccessPolicy(out); }
    int32_t isVolumeEPD() { return data->isVolumeEPD(); }

    // Whether a present drive of one of the VD's arrays carries a foreign configuration.
    int32_t hasDriveWithFrnCfg(uint8_t* out);
    // The dedicated spares of the VD's arrays, each drive once; null when there are none.
    int32_t getDedicatedSpares(ArrayList<Spare*>** out);

private:
    VdData* data;  // the base's data object, typed
    ArrayList<Spare*>* dedicatedSpares = nullptr;
};

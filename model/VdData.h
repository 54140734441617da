// The virtual-drive data interface behind the VirtualDisk element.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/model/ArrayList.h"
#include "model/RaidElementData.h"

class Span;
namespace json {
class Object;
}

// Statuses: 0 success, -1 a failure found without a firmware command, else the command's
// status; values through out-parameters. isVdSSCD and isVolumeEPD return their answer; the
// legends return their text. The property setters stage until endUpdate.
class VdData : public RaidElementData {
public:
    enum : uint32_t { kProgressSize = 36 };

    VdData(Controller* controller, RaidElementId* id) : RaidElementData(controller, id) {}
    ~VdData() override {}

    // Reports and legends: the members are added to the given object.
    virtual int32_t VdInfo(json::Object& info) = 0;
    virtual int32_t getVdInfo(json::Object& info) = 0;
    virtual std::string getVdLegend(uint32_t variant) = 0;
    virtual std::string getJbodEpdLegend(uint8_t epd) = 0;

    // Properties, progress, sizes (blocks) and spans.
    virtual int32_t getDiskCachePolicy(uint8_t* out) = 0;
    virtual int32_t getPrl(uint8_t* out) = 0;
    virtual int32_t getSrl(uint8_t* out) = 0;
    virtual int32_t getNumDrivesPerSpan(uint8_t* out) = 0;
    virtual int32_t getSpanDepth(uint8_t* out) = 0;
    virtual int32_t getState(uint8_t* out) = 0;
    // Fills a 36-byte progress record.
    virtual int32_t getVdProgress(uint8_t* record) = 0;
    virtual int32_t getDataSizeInBlocks(uint64_t* out) = 0;
    // The VD's own span list, owned by the data object.
    virtual int32_t getSpanList(ArrayList<Span*>** out) = 0;
    virtual int32_t getStartBlock(uint64_t* out) = 0;
    virtual int32_t getEncryptionType(uint8_t* out) = 0;

    // The staged-update pair of the property setters.
    virtual int32_t beginUpdate() = 0;
    virtual int32_t endUpdate() = 0;

    // Takes the span into the VD's span list; the data object owns it from then on.
    virtual int32_t addSpan(Span* span) = 0;
    virtual int32_t markHasFrnCfgDrive() = 0;

    virtual int32_t getPowerPolicy(uint8_t* out) = 0;
    virtual int32_t isVdSSCD() = 0;
    virtual int32_t getDsblPIInfo(uint8_t* out) = 0;
    virtual int32_t getCurrentAccessPolicy(uint8_t* out) = 0;
    virtual int32_t isVolumeEPD() = 0;
};

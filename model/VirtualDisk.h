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

    // One forwarder per data operation, same name, arguments and result.
#define RAV_VD_OP(result, name, params, args) \
    result name params { return data->name args; }
#include "model/VdDataOps.def"
#undef RAV_VD_OP

    // Whether a present drive of one of the VD's arrays carries a foreign configuration.
    int32_t hasDriveWithFrnCfg(uint8_t* out);
    // The dedicated spares of the VD's arrays, each drive once; null when there are none.
    int32_t getDedicatedSpares(ArrayList<Spare*>** out);

private:
    VdData* data;  // the base's data object, typed
    ArrayList<Spare*>* dedicatedSpares = nullptr;
};

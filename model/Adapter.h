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

    // One forwarder per data operation, same name, arguments and result.
#define RAV_ADAPTER_OP(result, name, params, args) \
    result name params { return data->name args; }
#define RAV_ADAPTER_DATA_OP(result, name, params, args)
#include "model/AdapterDataOps.def"
#undef RAV_ADAPTER_DATA_OP
#undef RAV_ADAPTER_OP

    // The boot VD's element from the model's VD list; out untouched when none matches.
    int32_t getBootVd(VirtualDisk** out);
    // The boot drive's element from the model's drive list; out untouched when none matches.
    // A drive whose device id cannot be read matches nothing (taken as 0x00FF it would pass for
    // boot drive 255).
    int32_t getBootPd(PhysicalDevice** out);
    // possible: an SSD cache can be configured; atMax: it is at its maximum size. Always 0.
    int32_t getSSCSizeState(uint8_t* possible, uint8_t* atMax);
    // The data object behind the element (the element's), for builders that read it whole.
    AdapterData* getData() const { return data; }

private:
    AdapterData* data;  // the base's data object, typed
};

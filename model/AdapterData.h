// The controller-data interface behind the Adapter element.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "model/RaidElementData.h"

class PhysicalDevice;
class VdId;
class VirtualDisk;
namespace json {
class Array;
class Object;
}  // namespace json

// Statuses: 0 success, -1 a failure found without a firmware command, else the command's
// status; values through out-parameters. Questions without arguments (is..., does...,
// ccSchedSupported), isMultiSpanRaidLevel and the six patrol-read getters without
// arguments return their answer. Setters of the controller settings, the BIOS data and the
// controller-mode table only stage into a cached record; the matching end operation writes
// it, and only when something changed. getBootVdId hands out a new id (the caller's) or
// null; getBootPdDevId gives 0xFFFF when the boot device is not a drive.
class AdapterData : public RaidElementData {
public:
    AdapterData(Controller* controller, RaidElementId* id) : RaidElementData(controller, id) {}
    ~AdapterData() override {}

#define RAV_ADAPTER_OP(result, name, params, args) virtual result name params = 0;
#define RAV_ADAPTER_DATA_OP RAV_ADAPTER_OP
#include "model/AdapterDataOps.def"
#undef RAV_ADAPTER_DATA_OP
#undef RAV_ADAPTER_OP
};

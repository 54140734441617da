// The virtual-drive data interface behind the VirtualDisk element.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "model/RaidElementData.h"

class PhysicalDevice;
class Span;
namespace json {
class Array;
class Object;
}  // namespace json

// Statuses: 0 success, -1 a failure found without a firmware command, else the command's
// status; values through out-parameters. The questions and flags without arguments return
// their answer, the legends their text. The property setters stage until endUpdate, which
// writes only when something changed. The span list is the data object's own: it owns the
// spans handed to addSpan.
class VdData : public RaidElementData {
public:
    enum : uint32_t { kProgressSize = 36 };

    VdData(Controller* controller, RaidElementId* id) : RaidElementData(controller, id) {}
    ~VdData() override {}

#define RAV_VD_OP(result, name, params, args) virtual result name params = 0;
#include "model/VdDataOps.def"
#undef RAV_VD_OP
};

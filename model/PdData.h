// The drive-data interface behind the PhysicalDevice element.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "model/RaidElementData.h"

class Array;
class PhysicalDevice;
class VirtualDisk;

namespace json {
class Array;
class Object;
}  // namespace json

// Statuses: 0 success, -1 a failure found without a firmware command, else the command's
// status; values through out-parameters. The questions without arguments return their
// answer (non-zero for yes), the legends their text; setFrnPdFlag only sets the flag.
// Report operations add their members to the given object.
class PdData : public RaidElementData {
public:
    // kEnclSerialSize: the serial-number buffer of checkifFERROWEnclosure, what a 256-byte
    // INQUIRY reply holds after its 4-byte head.
    enum : uint32_t { kProgressSize = 32, kEnclSerialSize = 252 };

    PdData(Controller* controller, RaidElementId* id) : RaidElementData(controller, id) {}
    ~PdData() override {}

#define RAV_PD_OP(result, name, params, args) virtual result name params = 0;
#include "model/PdDataOps.def"
#undef RAV_PD_OP

    // The state the drive lists are built from: a record that answers busy is asked once more,
    // and a record busy twice stays unread until the lists are built again.
    virtual int32_t getListedFwState(uint16_t* out) { return getFwState(out); }
    // The drive's record read if it is not yet, without a line of its own when it is.
    virtual int32_t readRecord() { return 0; }
    // The status the last fetch of the record answered (0 once it is held), without a fetch: tells
    // a drive the controller does not have from one whose record could not be read.
    virtual int32_t recordStatus() const { return 0; }
    // getEnclDeviceId, then getSlotNumber when it succeeded: their answers, status and lines.
    virtual int32_t getEnclSlot(uint16_t* encl, uint8_t* slot) {
        int32_t status = getEnclDeviceId(encl);
        return status != 0 ? status : getSlotNumber(slot);
    }
};

// What a RAID-family command processor uses to reach its controller: the model's Adapter,
// direct firmware commands on the processed controller and the controller's command-line number.
#pragma once

#include <cstdint>

#include "access/DcmdMbox.h"

class Adapter;
class CpController;
class RaidManager;

namespace raidcp {

// Statuses of adapterOf besides the model's own.
const int32_t kNoModel = -2;

// The controller's model, created on first use; null when none can be had.
RaidManager* modelOf(CpController* cp);
// Refreshes the model and gives its Adapter (owned by the model). kNoModel when there is no
// model; else the refresh's or getAdapter's status.
int32_t adapterOf(CpController* cp, Adapter** out);
// The model's Adapter as the model holds it, without a refresh. kNoModel when there is no model.
int32_t currentAdapterOf(CpController* cp, Adapter** out);

// One DCMD on the processed controller. length 0: the opcode's own length. -1 without a controller.
int32_t sendDcmd(CpController* cp, uint32_t opcode, const DcmdMbox& mbox, void* buffer, uint32_t length = 0);
int32_t sendDcmd(CpController* cp, uint32_t opcode, void* buffer);
// The same through the private-parameter kind (its own length and direction table).
int32_t sendPrvDcmd(CpController* cp, uint32_t opcode, const DcmdMbox& mbox, void* buffer, uint32_t length);

// The controller's command-line number (255 when it has none).
uint8_t ctrlIndex(CpController* cp);

}  // namespace raidcp

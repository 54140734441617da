// The enclosure-fault check: each enclosure's extended SES status compared with its snapshot,
// every change stored as a library event record; and the sweep over every controller.
#pragma once

#include <cstdint>

namespace qxit {

const uint32_t kEnclStatusExSize = 4096;
const uint32_t kEnclSnapshots = 32;  // per controller, by enclosure index
const uint32_t kPdListSize = 6152;

// Reads an enclosure's extended status record (QX_ENCL_STATUS_EX) into buffer; a library status.
typedef uint32_t (*EnclStatusExReader)(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t* buffer, uint32_t length);

// The snapshot of an enclosure index of a controller slot, or null.
uint8_t* EnclSnapshot(uint32_t ctrlIndex, uint32_t enclIndex);
// A zeroed snapshot in place of any earlier one of the index; null when the index has no place or
// memory runs out.
uint8_t* ResetEnclSnapshot(uint32_t ctrlIndex, uint32_t enclIndex);
// Frees a controller slot's snapshots.
void FreeEnclSnapshots(uint32_t ctrlIndex);

// One enclosure's check over the enclosure services' reader; the second form reads through the
// reader it is given.
uint32_t getEnclosureFault(uint32_t ctrlId, uint16_t enclDeviceId, uint32_t enclIndex);
uint32_t getEnclosureFault(uint32_t ctrlId, uint16_t enclDeviceId, uint32_t enclIndex, EnclStatusExReader read);
// One sweep over every controller, each followed by a retrieval; the reader as above.
void EnclosureFaultSweep();
void EnclosureFaultSweep(EnclStatusExReader read);

}  // namespace qxit

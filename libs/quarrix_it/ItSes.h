// Enclosure services: SES pages sent to an enclosure's own device, the status, threshold and
// shutdown commands of type 8 and the status snapshots.
#pragma once

#include <cstdint>

#include "libs/quarrix_it/ItEnclPages.h"
#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kEnclStatusHeader = 28;
const uint32_t kEnclStatusExHeader = 132;
const uint32_t kEnclSetElementSize = 32;

// SEND DIAGNOSTIC with the length bytes of page as its parameter list.
uint32_t SetEnclosurePages(uint32_t ctrlId, uint16_t enclDeviceId, uint32_t length, const uint8_t* page);
// Byte offset of element (type, index) in a status, control or threshold page; 0 when not found.
uint16_t SESEnclGetElemOffset(const uint8_t* config2048, uint8_t elementType, uint8_t elementIndex);

// The status record into buffer (length bytes, at least the header): the element counts, then an
// entry per element (slots, power supplies, fans, sensors, alarms, electronics); *size gets its
// size, and a buffer shorter than that gets the header only.
uint32_t GetEnclStatusFunc(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t* buffer, uint32_t length, uint32_t* size);
// The extended status record into buffer (length bytes, at least the header); *size gets its size.
uint32_t GetEnclStatusExFunc(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t* buffer, uint32_t length, uint32_t* size);

// The first snapshot of an enclosure; an index outside the snapshot table is left without one.
uint32_t initEnclosureStatus(uint32_t ctrlId, uint16_t enclDeviceId, uint32_t enclIndex);
// Snapshots of every enclosure device in the controller's cache, taken at discovery.
void InitEnclSnapshots(uint32_t ctrlId);
// The extended status record as the enclosure-fault check reads it.
uint32_t ReadEnclStatusEx(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t* buffer, uint32_t length);

// Commands 8.1, 8.2, 8.4 and 8.5.
uint32_t GetEnclStatus(QxLibCmdParam* packet);
uint32_t SetEnclElement(QxLibCmdParam* packet);
uint32_t ShutdownEncl(QxLibCmdParam* packet);
uint32_t GetEnclStatusEx(QxLibCmdParam* packet);

}  // namespace qxit

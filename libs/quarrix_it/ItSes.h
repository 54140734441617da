// Enclosure services: SES diagnostic pages read from and sent to an enclosure's own device, the
// enclosure commands of type 8, the slot count of an enclosure and the status snapshots.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kEnclConfigSize = 2048;
const uint32_t kEnclConfigHeader = 16;
const uint32_t kEnclStatusHeader = 28;
const uint32_t kEnclStatusExHeader = 132;
const uint32_t kEnclSetElementSize = 32;
const uint32_t kEnclSnapshotSize = 4096;
const uint32_t kSesPageSize = 2048;
const uint32_t kMaxEnclSnapshots = 32;

// RECEIVE DIAGNOSTIC RESULTS of one page: length bytes into buffer.
uint32_t GetEnclosurePages(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t pageCode, uint32_t length, uint8_t* buffer);
// SEND DIAGNOSTIC with the length bytes of page as its parameter list.
uint32_t SetEnclosurePages(uint32_t ctrlId, uint16_t enclDeviceId, uint32_t length, const uint8_t* page);
// The 2048-byte configuration record: header and the configuration page from byte 16.
uint32_t FireEnclConfig(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t* config2048);
// Byte offset of element (type, index) in a status, control or threshold page; 0 when not found.
uint16_t SESEnclGetElemOffset(const uint8_t* config2048, uint8_t elementType, uint8_t elementIndex);

// The extended status record into buffer (length bytes, at least the header); *size gets its size.
uint32_t GetEnclStatusExFunc(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t* buffer, uint32_t length, uint32_t* size);

// The slot count of an enclosure; see the enclosure lists. config may be null (then it is read);
// pdList is the controller's device list (header and 24-byte entries), only read when pdIdList
// is given; at most maxIds ids are stored.
uint32_t GetEnclSlotCount(uint32_t ctrlId, uint16_t enclDeviceId, const uint8_t* config, uint8_t* hasSlotOffset,
                          uint16_t* slotOffset, uint16_t* pdIdList, uint32_t maxIds, const uint8_t* pdList);

// The first snapshot of an enclosure; an index outside the 32 places is left without one.
uint32_t initEnclosureStatus(uint32_t ctrlId, uint16_t enclDeviceId, uint32_t enclIndex);
// Snapshots of every enclosure device in the controller's cache, taken at discovery.
void InitEnclSnapshots(uint32_t ctrlId);
// The snapshot of a controller slot's enclosure index (kEnclSnapshotSize bytes), or null.
uint8_t* EnclSnapshot(uint32_t slotIndex, uint32_t enclIndex);
// Frees the snapshots of every slot.
void FreeEnclSnapshots();

// Commands 8.0, 8.1, 8.2, 8.4 and 8.5.
uint32_t GetEnclConfig(QxLibCmdParam* packet);
uint32_t GetEnclStatus(QxLibCmdParam* packet);
uint32_t SetEnclElement(QxLibCmdParam* packet);
uint32_t ShutdownEncl(QxLibCmdParam* packet);
uint32_t GetEnclStatusEx(QxLibCmdParam* packet);

}  // namespace qxit

// Enclosures behind an IR3 adapter: SES pages through the enclosure's own device, the
// configuration and status records, temperature thresholds, shutdown and the enclosure lists.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

const uint32_t kEnclConfigSize = 2048;
const uint32_t kEnclConfigHeader = 16;
const uint32_t kEnclStatusHeader = 28;
const uint32_t kEnclStatusExHeader = 132;
const uint32_t kEnclSetElementSize = 32;
const uint32_t kEnclListSize = 4616;
const uint32_t kEnclListEntry = 144;
const uint32_t kMaxEnclosures = 32;
const uint32_t kEnclListExtEmpty = 40;
const uint32_t QX_ERR_SLOT_COUNT = 0x8042;

// One SES page in (RECEIVE DIAGNOSTIC RESULTS) or out (SEND DIAGNOSTIC).
uint32_t GetEnclosurePages(uint32_t ctrlId, uint16_t enclDevId, uint8_t pageCode, uint16_t length, uint8_t* dst);
uint32_t SetEnclosurePages(uint32_t ctrlId, uint16_t devId, uint16_t length, const uint8_t* src);
// The 2048-byte configuration record: 16-byte header, then configuration page 1.
uint32_t GetEnclConfig(uint32_t ctrlId, uint16_t enclDevId, uint8_t* record);
// Byte offset of element (type, index) in page 2 or 5; 0 when the type is absent.
uint16_t SESEnclGetElemOffset(const uint8_t* record, uint8_t type, uint32_t index);
// The plain and extended status records into record (size bytes); size too small answers 0 with
// only the head written.
uint32_t GetEnclStatusFunc(uint32_t ctrlId, uint16_t enclDevId, uint32_t size, uint8_t* record);
uint32_t GetEnclStatusExFunc(uint32_t ctrlId, uint16_t enclDevId, uint32_t size, uint8_t* record);
uint32_t ShutdownEncl(uint32_t ctrlId, uint16_t enclDevId);
// The plain 4616-byte list, and the extended list copied into the packet within its dataSize.
uint32_t GetEnclListFunc(uint32_t ctrlId, uint8_t* list);
uint32_t GetEnclListFuncExt(uint32_t ctrlId, QxLibCmdParam* packet);
void ReverseBytes(const uint8_t* src, uint8_t* dst, uint32_t n);

// Handlers of 1.5, 8.0, 8.1, 8.2, 8.4 and 8.5.
uint32_t GetEnclList(QxLibCmdParam* packet);
uint32_t GetEnclConfigCommand(QxLibCmdParam* packet);
uint32_t GetEnclStatus(QxLibCmdParam* packet);
uint32_t SetEnclElement(QxLibCmdParam* packet);
uint32_t ShutdownEnclCommand(QxLibCmdParam* packet);
uint32_t GetEnclStatusEx(QxLibCmdParam* packet);

}  // namespace qxir3

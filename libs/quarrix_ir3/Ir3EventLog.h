// The IR3 library's firmware event log: IOC log page 0 read, mapped into event records with the
// catalogue's texts (commands 7.0 sequence numbers, 7.1 event details, 7.2 clearing).
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"
#include "libs/quarrix_ir3/Ir3EventCatalogue.h"
#include "libs/quarrix_ir3/Ir3SeqQueue.h"

namespace qxir3 {

const uint32_t kEventRecord = 256;
const uint32_t kEventDetailsHeader = 8;
const uint32_t kEventDetailsMinimum = kEventDetailsHeader + kEventRecord;
const uint32_t kEventLogInfoSize = 20;
const uint32_t kLogEntrySize = 48;
const uint32_t kLogPageHeader = 20;

// What a mapping reads and how much it may write; numEntries is in: the room in records, out:
// the records produced.
struct QX_MAP_EVT_S {
    const CCircularQueue* queue;
    uint32_t ctrlId;
    uint32_t classLocale;  // locale in bits 0-15, the lowest class (signed) in bits 24-31
    uint32_t seqNum;
    uint16_t numEntries;
};

// Gives a record whose arguments and description are filled its catalogue row's code, locale,
// class and argument type, when the row passes the filter; false when it does not.
bool FinishEventRecord(uint8_t* record, const QX_EVT_DESC_S& row, const char* description, uint32_t filter);

// Driver events (200 bytes each) from seqNum on as event records into records.
void MapDriverEvents(QX_MAP_EVT_S* context, uint8_t* records);

// Log entries from seqNum on as event records (kEventRecord bytes each) into records.
void MapFirmwareLog(QX_MAP_EVT_S* context, uint8_t* records);

// Both mappings under the controller's mutex: 0x800A for a controller not in the table, else the
// lock's or unlock's status.
uint32_t MapDriverEventsWithMutex(uint32_t ctrlId, QX_MAP_EVT_S* context, uint8_t* records);
uint32_t MapFirmwareLogWithMutex(uint32_t ctrlId, QX_MAP_EVT_S* context, uint8_t* records);

// Reads the current log page 0 into *page (heap, freed by the caller); *length its length.
uint32_t GetLogPage0(uint32_t ctrlId, uint8_t** page, uint32_t* length);
// Entries of a page, bounded by the bytes the page holds.
uint32_t LogPage0Entries(const uint8_t* page, uint32_t length);

uint32_t GetEventSequenceInfoFunc(uint32_t ctrlId, uint8_t* info);
uint32_t GetEventDetailsFunc(uint32_t ctrlId, uint32_t seqNum, uint32_t dataSize, uint32_t classLocale, uint8_t* out);
// Empties a changeable log page; then every registration of the controller reads its log again
// from its start.
uint32_t ClearLogPage0(uint32_t ctrlId);
// Every registration's next firmware-log entry of the controller becomes 0.
void ResetFirmwareLogReading(uint32_t ctrlId);

// Handlers of the library commands 7.0, 7.1 and 7.2.
uint32_t GetEventSeqInfo(QxLibCmdParam* packet);
uint32_t GetEventDetails(QxLibCmdParam* packet);
uint32_t ClearEventLog(QxLibCmdParam* packet);

}  // namespace qxir3

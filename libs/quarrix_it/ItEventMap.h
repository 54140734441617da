// Event mapping: driver events and firmware-log entries become event records, keeping the device
// cache current on the way; the record time and the device addresses of records.
#pragma once

#include <cstdint>

#include "libs/quarrix_it/ItEvents.h"

namespace qxit {

// Offsets within an event record.
enum : uint32_t {
    kEvtSeqNum = 0,
    kEvtTimeStamp = 4,
    kEvtCode = 8,
    kEvtLocale = 12,
    kEvtClass = 15,
    kEvtArgType = 16,
    kEvtArgs = 32,
    kEvtDescription = 128,
};

// Event types of the message interface that the mapping reads.
enum : uint32_t {
    kMpiSasDeviceStatus = 0x0F,
    kMpiSasDiscovery = 0x16,
    kMpiSasTopologyList = 0x1C,
    kMpiSasEnclosureStatus = 0x1D,
    kMpiPcieDeviceStatus = 0x30,
    kMpiPcieEnumeration = 0x31,
    kMpiPcieTopologyList = 0x32,
};

// The mapping context; numEntries: record slots on entry, records produced on return.
struct QX_MAP_EVT_S {
    CCircularQueue* queue;
    uint32_t ctrlId;
    uint32_t classLocale;
    uint32_t firstSeq;
    uint16_t numEntries;
};

// Fill up to numEntries records from the queue's batch, from the first sequence number wanted on.
// The caller holds the controller's mutex.
void MapDriverEvents(QX_MAP_EVT_S* map, uint8_t* records);
void MapFirmwareLog(QX_MAP_EVT_S* map, uint8_t* records);
uint32_t MapDriverEventsWithMutex(uint32_t ctrlId, QX_MAP_EVT_S* map, uint8_t* records);
uint32_t MapFirmwareLogWithMutex(uint32_t ctrlId, QX_MAP_EVT_S* map, uint8_t* records);

// Seconds since 1970 (UTC) as local seconds, in 64 bits.
int64_t getLocalTime(int64_t epochSeconds);
// The current time as a record time: local seconds since 2000-01-01.
uint32_t CurrentEventTime();
// A firmware-log time stamp as a record time: without a date part its low word with the top byte
// set (0 stays 0), else milliseconds since 1970.
uint32_t FirmwareLogEventTime(uint64_t stamp);

// A firmware device address (16-bit device id, 8-bit enclosure index, 8-bit slot) as the record's
// device address at record byte 32; an absent controller leaves the record as it is.
void FillDeviceAddress(uint32_t ctrlId, const uint8_t* address, uint8_t* record);
bool isZonedEnclosureHandle(uint32_t ctrlId, uint16_t index);

// Record slots the count new events from firstSeq on need (from the oldest when firstSeq has left
// the batch): one per event, and one per entry of a topology change list.
uint32_t DriverRecordsNeeded(const CCircularQueue* queue, uint32_t firstSeq, uint32_t count);

}  // namespace qxit

// The IR3 library's event threads: the monitor thread that waits for the driver's signal, the
// per-registration event thread that delivers records to a callback, and their stop.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"
#include "libs/quarrix_ir3/Ir3AenProcessor.h"

namespace qxir3 {

const uint32_t kDriverEventSize = 200;
const uint32_t kLibraryEventsPerCtrl = 128;
// The signal monitor polls without a time limit; its stop cancels the wait, the only place the
// thread can be cancelled (never in the middle of a retrieval), and joins it. A poll that answers
// nothing does not end it.
const int kMonitorPollMs = -1;

extern uint16_t gMaxDriverEvents;
// The library's own events of a controller slot (enclosure and drive-firmware monitors), of which
// gQXEventCount[slot] are stored: kLibraryEventsPerCtrl records of 256 bytes, made when the slot
// first needs them and freed, their counts zeroed, at the library's end. Null for a slot out of range.
using EventRecord = uint8_t[256];
EventRecord* LibraryEvents(uint32_t slot);
// Zeroes a slot's records (a slot whose records were never made is clear already).
void ClearLibraryEvents(uint32_t slot);
void FreeLibraryEvents();
extern uint32_t gQXEventCount[64];
extern uint32_t gMaxQxirEvents[64];

// The driver's event calls: query (20 bytes), enable (16-byte mask), report (200 bytes each).
uint32_t GetEventQuery(uint32_t ctrlId, uint8_t* record20);
uint32_t EnableEvent(uint32_t ctrlId, const uint8_t* mask16);
uint32_t GetEventsPage(uint32_t ctrlId, uint8_t* buffer, uint32_t size);

// Bytes of one driver event fetch.
uint32_t DriverEventBufferSize();
uint32_t GetDriverEventsWithMutex(uint32_t ctrlId, uint8_t* buffer, uint32_t size);
// Log page 0 into *page (heap, freed by the caller).
uint32_t GetFirmwareLogWithMutex(uint32_t ctrlId, uint8_t** page, uint32_t* length);

// New entries since next (none when the count fails); *newest gets the newest number + 1 when
// the batch holds any.
int32_t CountDriverEvents(const uint8_t* batch, uint32_t next, uint32_t ctrlId, uint32_t* newest);
int32_t CountLogEntries(const uint8_t* page, uint32_t length, uint32_t next, uint32_t ctrlId, uint32_t* newest);
int32_t CountLibraryEvents(uint32_t slot, uint32_t next, uint32_t ctrlId);

// Enables the driver's events on each controller of the input not yet enabled.
uint32_t EnableIRAEN(const QX_REG_AEN_INPUT_S* input);
// Starts the monitor thread (once; a running one is kept).
uint32_t RegisterMonitorSignal();
// Starts a detached event thread for the registration.
uint32_t QXCreateThread(CAenProcessor* processor);
// Asks the monitor threads to stop and joins them.
void CleanupAenHandler();

// Handlers of commands 0.1 and 0.2.
uint32_t RegisterForAEN(QxLibCmdParam* packet);
uint32_t UnRegisterForAEN(QxLibCmdParam* packet);

}  // namespace qxir3

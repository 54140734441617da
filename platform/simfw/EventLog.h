// The events the simulated firmware logs itself: appended to the controller's "events" with the
// next sequence number and the controller's clock, under the codes, classes, locales, argument
// types and texts of the event catalogue (kEventCatalogue in EventLog.cpp). Objects are named as
// the tables show them: a drive "PD <device id, hex>(e<enclosure id>/s<slot>)", a VD by its target
// id, a drive group by its place among the controller's drive groups.
#pragma once

#include <cstdint>
#include <string>

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// Catalogue codes of the events this firmware logs.
enum : uint32_t {
    kEvtFirmwareInitStarted = 0,
    kEvtFirmwareVersion = 1,
    kEvtConfigCleared = 4,
    kEvtBgiRateChanged = 9,
    kEvtCcRateChanged = 14,
    kEvtPatrolReadDone = 35,
    kEvtPatrolReadPaused = 36,
    kEvtPatrolReadRateChanged = 37,
    kEvtPatrolReadResumed = 38,
    kEvtPatrolReadStarted = 39,
    kEvtRebuildRateChanged = 40,
    kEvtFlashingImage = 21,
    kEvtFlashComplete = 22,
    kEvtReconRateChanged = 41,
    kEvtShutdownReceived = 42,
    kEvtTimeEstablished = 44,
    kEvtBgiAborted = 46,
    kEvtBgiDone = 48,
    kEvtBgiFailed = 51,
    kEvtBgiStarted = 53,
    kEvtCcAborted = 56,
    kEvtCcDone = 58,
    kEvtCcFailed = 61,
    kEvtCcStarted = 66,
    kEvtInitAborted = 67,
    kEvtInitFailed = 68,
    kEvtFastInitStarted = 70,
    kEvtFullInitStarted = 71,
    kEvtInitDone = 72,
    kEvtLdPropertiesUpdated = 73,
    kEvtReconDone = 74,
    kEvtReconStopped = 75,
    kEvtReconResumed = 78,
    kEvtReconStarted = 80,
    kEvtLdStateChange = 81,
    kEvtClearAborted = 82,
    kEvtClearStarted = 85,
    kEvtClearDone = 86,
    kEvtDriveInserted = 91,
    kEvtRebuildAborted = 98,
    kEvtRebuildDone = 99,
    kEvtRebuildFailed = 101,
    kEvtRebuildResumed = 104,
    kEvtRebuildStarted = 105,
    kEvtRebuildAutoStarted = 106,
    kEvtDriveRemoved = 112,
    kEvtDriveStateChange = 114,
    kEvtDriveStateByUser = 115,
    kEvtDedicatedSpareCreated = 132,
    kEvtDedicatedSpareDisabled = 133,
    kEvtGlobalSpareCreated = 135,
    kEvtGlobalSpareDisabled = 136,
    kEvtLdCreated = 138,
    kEvtLdDeleted = 139,
    kEvtBatteryLearnStarted = 151,
    kEvtBatteryChargeStarted = 152,
    kEvtBatteryLearnDone = 153,
    kEvtForeignImported = 219,
    kEvtForeignCleared = 220,
    kEvtMissingMarked = 231,
    kEvtMissingReplaced = 232,
    kEvtForeignPartlyImported = 264,
    kEvtCopybackStarted = 276,
    kEvtCopybackAborted = 277,
    kEvtCopybackDone = 278,
    kEvtCopybackResumed = 280,
    kEvtCopybackAutoStarted = 281,
    kEvtCopybackFailed = 282,
    kEvtCopybackAbortedByUser = 293,
    kEvtCopybackAbortedForRebuild = 295,
    kEvtCtrlPropertiesChanged = 303,
    kEvtPatrolReadPropertiesChanged = 304,
    kEvtCcSchedulePropertiesChanged = 305,
    kEvtBatteryPropertiesChanged = 306,
    kEvtDriveSecured = 316,
    kEvtCcSuspended = 407,
    kEvtCcResumed = 408,
    kEvtBgiSuspended = 409,
    kEvtBgiResumed = 410,
    kEvtReconSuspended = 411,
    kEvtRebuildSuspended = 412,
    kEvtCopybackSuspended = 413,
    kEvtDriveEraseAborted = 420,
    kEvtDriveEraseStarted = 423,
    kEvtDriveEraseDone = 424,
    kEvtLdEraseAborted = 425,
    kEvtLdEraseFailed = 426,
    kEvtLdEraseStarted = 428,
    kEvtLdEraseDone = 429,
    kEvtPatrolReadAborted = 445,
    kEvtSanitizeStarted = 596,
    kEvtSanitizeDone = 597,
};

// One row of the catalogue: the code's class, locale, argument type and text ("%s" the objects,
// "%d" the numbers, in order).
struct EventRow {
    uint32_t code;
    int8_t eventClass;
    uint16_t locale;
    uint8_t argType;
    const char* text;
};
// The row of a code this firmware logs; null for any other.
const EventRow* eventRow(uint32_t code);
// Every row, in code order.
const EventRow* eventRows(size_t* count);

// The log keeps this many entries; older ones go, and the first sequence number moves on.
const size_t kMaxLoggedEvents = 1024;

// The sequence number the next event logged gets.
uint64_t nextSeqNum(json& ctrl);
// Logs the last `count` events logged (at most kMaxLoggedEvents; the log's own when it holds
// fewer) `times` more times in their order, each time `seconds` later than the one before, as
// appending them one by one would.
void relogEvents(json& ctrl, uint64_t count, uint64_t times, uint64_t seconds);

// The names of the descriptions.
std::string driveName(const json& drive);
std::string ldName(const json& ld);
// The number the tables give the drive group of an array (its LDs' order, JBODs left out);
// the reference itself when no LD lies on it.
uint64_t driveGroupNumber(const json& ctrl, uint64_t arrayRef);

// A drive's state change (argument type 15), by the firmware or by the user.
void logDriveState(json& ctrl, const json& drive, uint16_t from, uint16_t to, bool byUser = false);
// An event naming a drive (argument type 10).
void logDriveEvent(json& ctrl, const json& drive, uint32_t code);
// A copyback's event: its target, then its source.
void logCopybackEvent(json& ctrl, const json& target, const json& source, uint32_t code);
// A spare created or disabled (argument type 22).
void logSpareEvent(json& ctrl, const json& drive, const json& spare, uint32_t code);
// A drive taking a missing row, or a row marked missing (argument type 28).
void logRowEvent(json& ctrl, const json& drive, uint64_t arrayRef, uint64_t row, uint32_t code);
// An LD's state change (argument type 8).
void logLdState(json& ctrl, const json& ld, uint8_t from, uint8_t to);
// An event naming an LD (argument type 2).
void logLdEvent(json& ctrl, const json& ld, uint32_t code);
// An LD's properties changed (argument type 21): `before` is the LD as it was.
void logLdProperties(json& ctrl, const json& before, const json& ld);
// A rate changed (argument type 17).
void logRate(json& ctrl, uint32_t code, uint32_t rate);
// The clock set (argument type 19), with the seconds since the controller started.
void logTimeSet(json& ctrl);
// An event whose argument is a text (argument type 18).
void logTextEvent(json& ctrl, uint32_t code, const std::string& argument);
// The controller starting (again): its initialization with its PCI ids, its firmware version and
// the time it takes, the first of them the boot marker.
void logControllerStart(json& ctrl);
// A shutdown the host asked for, the shutdown marker.
void logShutdown(json& ctrl);
// An event without arguments.
void logControllerEvent(json& ctrl, uint32_t code);

}  // namespace simfw

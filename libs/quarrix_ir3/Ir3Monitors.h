// The IR3 library's enclosure-fault and drive-firmware monitors: snapshots of each enclosure's
// extended status and of each drive's firmware revision, compared on a timed pass, every change
// queued as a library event for the registered callbacks.
#pragma once

#include <cstdint>

namespace qxir3 {

const uint32_t kEnclSnapshotSize = 4096;
const uint32_t kEnclSnapshots = 32;  // per controller, by enclosure index
const uint32_t kMaxFwRevEntries = 256;
// Event codes of the IT catalogue the monitors queue.
const uint32_t kEvtPdFwDownloadComplete = 300;

// The monitor thread (started once by the library's own registration) and one pass of it.
uint32_t setupEnclosureFaultMonitor();
void monitorEnclosureFaultPass();
// Joins the monitor thread after its stop flag was set; false when none ran.
bool StopEnclosureFaultMonitor();

// Discovery's first snapshots: the revision of every disk and the status of every enclosure of
// the controller's physical-device list.
void TakeMonitorSnapshots(uint32_t ctrlId);
uint32_t initEnclosureStatus(uint32_t ctrlId, uint16_t enclDevId, uint8_t enclIndex);
uint32_t initPdFwRevList(uint32_t ctrlId, uint16_t deviceId);

// One controller's checks over its physical-device list (6152-byte list of QX_GET_PD_LIST).
uint32_t monitorPdFwRev(uint32_t ctrlId, const uint8_t* pdList);
uint32_t getEnclosureFault(uint32_t ctrlId, uint16_t enclDevId, uint8_t enclIndex);

// The snapshot of an enclosure index of a controller slot, or null; the revision list's count.
const uint8_t* EnclSnapshotOf(uint32_t slot, uint32_t enclIndex);
uint32_t FwRevCount(uint32_t slot);
// Frees a controller slot's snapshots and empties its revision list.
void FreeMonitorState(uint32_t slot);

}  // namespace qxir3

// The driver-signal monitor and the enclosure-fault monitor threads.
#pragma once

#include <cstdint>

namespace qxit {

// Starts the signal monitor (first registration); a library status.
uint32_t RegisterMonitorSignal();
// Starts the enclosure-fault monitor (internal registration with enclosure polling configured).
uint32_t setupEnclosureFaultMonitor();
// Stops both monitors and waits for them; the stop flags stay set until a monitor starts again.
// The monitors are joined, not detached: neither runs on after this call, so nothing of theirs
// meets the library's clean-up (controllers freed, mutexes destroyed). The console OS query is
// made; its failure is logged and the threads are joined all the same.
void CleanupAenHandler();

// The signal monitor polls without a time limit; its stop ends the wait at once (the wait is the
// only place the thread can be cancelled), and a poll that answers nothing does not end it.
const int kMonitorPollMs = -1;

}  // namespace qxit

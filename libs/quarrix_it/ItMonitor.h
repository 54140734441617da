// The driver-signal monitor and the enclosure-fault monitor threads.
#pragma once

#include <cstdint>

namespace qxit {

// Starts the signal monitor (first registration); a library status.
uint32_t RegisterMonitorSignal();
// Starts the enclosure-fault monitor (internal registration with enclosure polling configured).
uint32_t setupEnclosureFaultMonitor();
// Stops both monitors and waits for them; the stop flags stay set until a monitor starts again.
void CleanupAenHandler();

// The signal monitor polls without a time limit: its stop cancels the wait.
const int kMonitorPollMs = -1;

}  // namespace qxit

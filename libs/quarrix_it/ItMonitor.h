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

// Longest single wait of a monitor before it looks at its stop flag again.
const int kMonitorPollMs = 50;

}  // namespace qxit

// The run's OEM wording flag; nothing clears it during the run.
#include "dispatch/OemTerminology.h"

namespace {
bool oemTerminology = false;
}

bool isOemTerminology() { return oemTerminology; }
void setOemTerminology() { oemTerminology = true; }

// The run's OEM wording flag; nothing clears it during the run.
#include "dispatch/OemTerminology.h"

#include "output/Resource.h"

namespace {
bool oemTerminology = false;
}

bool isOemTerminology() { return oemTerminology; }
// The catalogue's placeholder words follow the flag.
void setOemTerminology() {
    oemTerminology = true;
    Resource::getInstance()->setTerminology(Resource::kAlternativeSet);
}

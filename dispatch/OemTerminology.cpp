// The run's OEM wording flag; nothing clears it during the run.
#include "dispatch/OemTerminology.h"

#include "output/Resource.h"

namespace {
bool oemTerminology = false;
}

bool isOemTerminology() { return oemTerminology; }
// The catalogue's words follow the flag, so "[STR_VD_OBJ]" and the terms read LD, Drive, Adapter...
void setOemTerminology() {
    oemTerminology = true;
    Resource::getInstance()->setTerminology(Resource::kAlternativeSet);
}

// The wording of the answers, per controller and for the run.
#include "document/OemTerminology.h"

#include "document/Resource.h"

namespace {

const uint32_t kOemWordingId = 3;

enum Wording { kRunWording, kOrdinaryWording, kOemWording };

// Set once a controller of the run reports the OEM id; nothing clears it during the run.
bool runOem = false;
Wording current = kRunWording;

// The catalogue's placeholder words follow the wording in use.
void applyToCatalogue() { Resource::getInstance()->setTerminology(isOemTerminology() ? Resource::kAlternativeSet : 0); }

}  // namespace

bool isOemTerminology() { return current == kRunWording ? runOem : current == kOemWording; }

void noteRunOemId(uint32_t oemId) {
    if (oemId != kOemWordingId || runOem) return;
    runOem = true;
    if (current == kRunWording) applyToCatalogue();
}

void useControllerTerminology(uint32_t oemId) {
    current = oemId == kOemWordingId ? kOemWording : kOrdinaryWording;
    applyToCatalogue();
}

void useRunTerminology() {
    current = kRunWording;
    applyToCatalogue();
}

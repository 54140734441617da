// What the simulated controller does after its configuration changed: it logs the LDs and spares
// that came and went, and a new optimal RAID 5 over five or more drives per span, or RAID 6 over
// seven or more, whose automatic background initialization is on (noBgi clear) starts one.
#pragma once

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// Whether the LD's level keeps its data with a member lost (RAID 1, 1E, 5, 6 and their spans).
bool redundantLevel(const json& ld);

// The configuration before a change.
class ConfigSnapshot {
public:
    explicit ConfigSnapshot(const json& ctrl);
    // Logs what the change added, and starts the new LDs' background initializations.
    void announceAdded(json& ctrl) const;

private:
    json lds;
    json spares;
};

}  // namespace simfw

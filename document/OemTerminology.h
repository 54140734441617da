// The wording of the answers: the OEM wording (OEM id 3: words, firmware-status table, size
// units, report texts) or the ordinary one. A controller's answer follows that controller's own
// OEM id; an answer without a controller follows the run, which takes the OEM wording once any
// of its controllers reports OEM id 3.
#pragma once

#include <cstdint>

bool isOemTerminology();
// A controller of the run reported this OEM id.
void noteRunOemId(uint32_t oemId);
// The answers from here on are those of a controller with this OEM id.
void useControllerTerminology(uint32_t oemId);
// The answers from here on belong to no controller.
void useRunTerminology();

// Drive path texts and the wording shared by the drive processors.
#include "commands/drive/DriveCpCommon.h"

#include <cstdio>

#include "dispatch/DriveListCp.h"
#include "dispatch/OemTerminology.h"
#include "model/PhysicalDevice.h"
#include "output/Resource.h"

namespace drivecp {

std::string pathText(uint8_t ctrl, uint16_t enclId, uint8_t slot) {
    char text[64];
    if (enclId == kNoEnclosure)
        std::snprintf(text, sizeof(text), "/c%d/s%d", ctrl, slot);
    else
        std::snprintf(text, sizeof(text), "/c%d/e%d/s%d", ctrl, enclId, slot);
    return text;
}

DriveAddress addressOf(uint8_t ctrl, PhysicalDevice* pd) {
    DriveAddress a;
    pd->getEnclDeviceId(&a.enclId);
    pd->getSlotNumber(&a.slot);
    a.path = pathText(ctrl, a.enclId, a.slot);
    return a;
}

std::string fwText(DriveListCp& cp, int code) {
    char text[256] = "";
    cp.getFWErrorMsg(static_cast<unsigned>(code), text, sizeof(text));
    return text;
}

namespace {

// The catalogue follows the wording the controllers of the run asked for.
Resource* worded() {
    Resource* r = Resource::getInstance();
    const int set = isOemTerminology() ? Resource::kAlternativeSet : 0;
    if (r->getTerminology() != set) r->setTerminology(set);
    return r;
}

}  // namespace

std::string catalogue(uint32_t id) { return worded()->getMessage(id); }
std::string spareWord() { return worded()->getTerm(Resource::TERM_SPARE); }
std::string groupWord() { return worded()->getTerm(Resource::TERM_DG); }

}  // namespace drivecp

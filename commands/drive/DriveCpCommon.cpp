// Drive path texts and the wording shared by the drive processors.
#include "commands/drive/DriveCpCommon.h"

#include <cstdio>

#include "dispatch/DriveListCp.h"
#include "document/Resource.h"
#include "model/PhysicalDevice.h"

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

std::string catalogue(uint32_t id) { return Resource::getInstance()->getMessage(id); }
std::string spareWord() { return Resource::getInstance()->getTerm(Resource::TERM_SPARE); }
std::string groupWord() { return Resource::getInstance()->getTerm(Resource::TERM_DG); }

}  // namespace drivecp

// The model's element for one drive.
#include "model/PhysicalDevice.h"

RaidElement* PhysicalDevice::create(RaidElementData* data, Controller* controller) {
    PdData* typed = dynamic_cast<PdData*>(data);
    return typed ? new PhysicalDevice(typed, controller) : nullptr;
}

// The model's element for one drive.
#include "model/PhysicalDevice.h"

#include "firmware/FwStatus.h"

// Builds a drive element only from data that is a PdData; for other data it returns null and does
// not delete it.
RaidElement* PhysicalDevice::create(RaidElementData* data, Controller* controller) {
    PdData* typed = dynamic_cast<PdData*>(data);
    return typed ? new PhysicalDevice(typed, controller) : nullptr;
}

int32_t PhysicalDevice::unreadStatus() const {
    const int32_t status = recordStatus();
    return status == VX_STAT_DEVICE_NOT_FOUND ? 0 : status;
}

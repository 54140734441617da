// Property cases of the drive-handling switches that read two settings: protection information
// and maintenance mode.
#include <string>

#include "commands/ctrl/PropertyShow.h"
#include "document/Resource.h"
#include "model/Adapter.h"

namespace ctrlprops {

void showProtectionInfo(PropertyShow& s) {
    s.label = "PI Support";
    uint8_t supported = 0;
    const int32_t supportStatus = s.keep(s.adapter->isPISupported(&supported));
    if (supported != 0) {
        uint8_t prevent = 0;
        if (s.keep(s.adapter->getPreventEnablePI(&prevent)) != 0)
            s.failureRow(s.label, s.status, "getPreventEnablePI failed");
        else
            s.valueRow(s.label, prevent != 0 ? "ON" : "OFF");
    } else {
        s.notSupportedRow(
            s.label, std::string("Controller does not support ") + Resource::getInstance()->getTerm(Resource::TERM_PI),
            supportStatus);
    }
    s.label = "PI Import";
    uint8_t preventImport = 0;
    if (s.keep(s.adapter->getPreventPIImport(&preventImport)) != 0)
        s.failureRow(s.label, s.status, "getPreventPIImport failed");
    else
        s.valueRow(s.label, preventImport != 0 ? "OFF" : "ON");
}

void showMaintenance(PropertyShow& s) {
    s.label = "Maintenance mode Support";
    uint8_t supported = 0;
    s.keep(s.adapter->isMaintenanceModeSupported(&supported));
    if (supported != 1) {
        s.notSupportedRow(s.label, "Controller does not support Maintenance mode.", s.status);
        return;
    }
    uint8_t mode = 0;
    if (s.keep(s.adapter->getMaintenanceMode(&mode)) != 0) {
        s.failureRow(s.label, s.status, "getMaintenanceMode failed");
        return;
    }
    s.valueRow(s.label, mode == 0 ? "Normal" : "NoDevices");
}

}  // namespace ctrlprops

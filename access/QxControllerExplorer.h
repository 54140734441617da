// Lists the controllers of the RAID-family library.
#pragma once

#include <cstdint>

#include "access/ControllerExplorer.h"

class QxControllerExplorer : public ControllerExplorer {
public:
    static QxControllerExplorer* getInstance();
    // Every listed controller is taken; the supported list is not consulted.
    ArrayList<ControllerId*>* explore(ArrayList<CtVendorDeviceId*>* supported) override;
    ~QxControllerExplorer() override;
    // The status of a controller list the library refused once it had started (0: listed, no
    // library, or one that did not start): no controller number is certain then.
    int32_t listRefusal() const { return refusal; }
    // The status of the library's start when it failed, asked twice (0: it started, or there is no
    // library): nothing is listed, and no controller number is certain.
    int32_t startFailure() const { return startRefusal; }

private:
    QxControllerExplorer() {}
    int32_t refusal = 0;
    int32_t startRefusal = 0;
};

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

private:
    QxControllerExplorer() {}
    int32_t refusal = 0;
};

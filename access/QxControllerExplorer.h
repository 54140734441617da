// Lists the controllers of the RAID-family library.
#pragma once

#include "access/ControllerExplorer.h"

class QxControllerExplorer : public ControllerExplorer {
public:
    static QxControllerExplorer* getInstance();
    // Every listed controller is taken; the supported list is not consulted.
    ArrayList<ControllerId*>* explore(ArrayList<CtVendorDeviceId*>* supported) override;
    ~QxControllerExplorer() override;

private:
    QxControllerExplorer() {}
};

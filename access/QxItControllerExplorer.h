// Lists the adapters of the IT and IR3 libraries, IT first.
#pragma once

#include "access/ControllerExplorer.h"

class QxItControllerExplorer : public ControllerExplorer {
public:
    static QxItControllerExplorer* getInstance();
    // Each library is asked on its own: one that is unavailable hides none of the other's.
    ArrayList<ControllerId*>* explore(ArrayList<CtVendorDeviceId*>* supported) override;
    ~QxItControllerExplorer() override;

private:
    QxItControllerExplorer() {}
};

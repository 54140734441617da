// Lists the adapters of the IT and IR3 libraries, IT first.
#pragma once

#include <string>

#include "access/ControllerExplorer.h"

class QxItControllerExplorer : public ControllerExplorer {
public:
    static QxItControllerExplorer* getInstance();
    // Each library is asked on its own: one that is unavailable hides none of the other's.
    ArrayList<ControllerId*>* explore(ArrayList<CtVendorDeviceId*>* supported) override;
    ~QxItControllerExplorer() override;
    // Why the libraries could not list their adapters, in the platform's words, when the driver's
    // control device refused to open (empty: they listed them, or the host has no such driver):
    // no controller number is certain then.
    const std::string& listRefusal() const { return refusal; }

private:
    QxItControllerExplorer() {}
    std::string refusal;
};

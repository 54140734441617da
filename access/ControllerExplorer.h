// Lists the controller ids one family of access libraries holds.
#pragma once

#include "base/ArrayList.h"

class ControllerId;
class CtVendorDeviceId;

class ControllerExplorer {
public:
    // Owned list of new ids, or null when the library lists none.
    virtual ArrayList<ControllerId*>* explore(ArrayList<CtVendorDeviceId*>* supported) = 0;
    virtual ~ControllerExplorer();
};

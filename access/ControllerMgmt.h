// Controller detection: the top-level manager, base of the per-family sub-managers.
#pragma once

#include "base/ArrayList.h"

class Controller;
class ControllerId;

class ControllerMgmt {
public:
    // Never null.
    static ControllerMgmt* getInstance();

    // Ids of every sub-manager in registration order (RAID family first), owned by the
    // caller with the ids; null when nothing is found. A sub-manager that finds nothing
    // is not asked again in this run.
    virtual ArrayList<ControllerId*>* discoverControllers();
    // One controller per id that yields one, owned by the caller (not the ids); null for
    // an empty list.
    virtual ArrayList<Controller*>* createControllers(ArrayList<ControllerId*>* ids);
    // A new controller with its data provider, or null.
    virtual Controller* createController(ControllerId* id);
    virtual ~ControllerMgmt();

    ControllerMgmt(const ControllerMgmt&) = delete;
    ControllerMgmt& operator=(const ControllerMgmt&) = delete;

protected:
    ControllerMgmt();
};

// Registers the sub-managers (RAID family first); called once by the command layer.
void registerControllerMgmts();
// Releases the supported PCI id list; called at program exit.
void releaseVendorDeviceList();

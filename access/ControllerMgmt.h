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
    // A listed controller whose identifying read failed twice: it keeps its place as a controller
    // of the class of `code` that carries the read (a static text) and its library status, with no
    // data provider, so that nothing more reaches it; its commands fail, and so do those of the
    // controllers after it (the command layer). Null when the class has no creator.
    static Controller* keepFailedPlace(ControllerId* id, uint16_t code, const char* read, int32_t status);
};

// Registers the sub-managers (RAID family first); called once by the command layer.
void registerControllerMgmts();
// Releases the supported PCI id list; called at program exit.
void releaseVendorDeviceList();

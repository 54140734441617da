// Controller detection: the top-level manager and the registry of sub-managers.
#include "access/ControllerMgmt.h"

#include "access/Controller.h"
#include "access/ControllerFactory.h"
#include "access/ControllerId.h"
#include "access/ControllerMgmtRegistry.h"
#include "access/ControllerRegistration.h"
#include "access/ITSasHwrController.h"
#include "access/QenSasHwrController.h"
#include "access/QxControllerMgmt.h"
#include "access/QxItController.h"
#include "access/QxItControllerMgmt.h"

namespace {
bool classesRegistered = false;
ArrayList<ControllerMgmt*>* registry = nullptr;

void registerControllerClasses() {
    { OemControllerRegistration<QenController, Controller> r; }
    { OemProtocolRaidBaseControllerRegistration<QenSasHwrController, QenController> r; }
    { OemProtocolRaidBaseControllerRegistration<ITSasHwrController, QxItController> r; }
}
}  // namespace

void addControllerMgmt(ControllerMgmt* mgmt) {
    if (registry == nullptr) registry = new ArrayList<ControllerMgmt*>(5);
    registry->add(mgmt);
}

uint16_t getControllerMgmtCount() { return registry != nullptr ? registry->getCount() : 0; }

ControllerMgmt::ControllerMgmt() {
    if (!classesRegistered) {
        classesRegistered = true;
        registerControllerClasses();
    }
}

ControllerMgmt::~ControllerMgmt() { releaseVendorDeviceList(); }

ControllerMgmt* ControllerMgmt::getInstance() {
    static ControllerMgmt instance;
    return &instance;
}

ArrayList<ControllerId*>* ControllerMgmt::discoverControllers() {
    ArrayList<ControllerId*>* result = new ArrayList<ControllerId*>(4);
    ArrayList<uint16_t> failed(4);
    uint16_t count = getControllerMgmtCount();
    for (uint16_t i = 0; i < count; ++i) {
        ArrayList<ControllerId*>* ids = registry->get(i)->discoverControllers();
        if (ids == nullptr) {
            failed.add(i);
            continue;
        }
        for (uint16_t j = 0; j < ids->getCount(); ++j) result->add(ids->get(j));
        delete ids;
    }
    // From the last so that the earlier positions stay valid.
    for (int k = failed.getCount() - 1; k >= 0; --k) registry->remove(failed.get(static_cast<uint16_t>(k)));
    if (result->getCount() == 0) {
        delete result;
        return nullptr;
    }
    return result;
}

ArrayList<Controller*>* ControllerMgmt::createControllers(ArrayList<ControllerId*>* ids) {
    if (ids == nullptr || ids->getCount() == 0) return nullptr;
    ArrayList<Controller*>* controllers = new ArrayList<Controller*>(ids->getCount());
    for (uint16_t i = 0; i < ids->getCount(); ++i) {
        Controller* controller = createController(ids->get(i));
        if (controller != nullptr) controllers->add(controller);
    }
    return controllers;
}

Controller* ControllerMgmt::createController(ControllerId* id) {
    if (id == nullptr) return nullptr;
    uint32_t type = id->getType();
    ControllerMgmt* mgmt = ctrltype::isItFamilyTag(type)
                               ? static_cast<ControllerMgmt*>(QxItControllerMgmt::getInstance())
                               : QxControllerMgmt::getInstance();
    return mgmt != nullptr ? mgmt->createController(id) : nullptr;
}

Controller* ControllerMgmt::keepFailedPlace(ControllerId* id, uint16_t code, const char* read, int32_t status) {
    Controller* controller = ControllerFactory::getInstance()->create(code, id);
    if (controller != nullptr) controller->setIdentityReadFailure(read, status);
    return controller;
}

void registerControllerMgmts() {
    ControllerMgmtRegistration<QxControllerMgmt> raidFamily;
    ControllerMgmtRegistration<QxItControllerMgmt> itFamily;
    (void)raidFamily;
    (void)itFamily;
}

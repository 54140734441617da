// The sub-manager of the IT-family adapters.
#include "access/QxItControllerMgmt.h"

#include <memory>

#include "access/CddpData.h"
#include "access/Controller.h"
#include "access/ControllerFactory.h"
#include "access/ControllerId.h"
#include "access/CtVendorDeviceId.h"
#include "access/QuarrixItDp.h"
#include "access/QxItCddp.h"
#include "access/QxItController.h"
#include "access/QxItControllerExplorer.h"

namespace {
bool repairCommand = false;
}

QxItControllerMgmt::QxItControllerMgmt() : state(0) {
    // Slot 15 creates the adapters of both libraries.
    ControllerFactory::getInstance()->setCreator(QxItController::kTypeCode,
                                                 bindFunction<ControllerCreator>(&QxItController::create));
}

QxItControllerMgmt* QxItControllerMgmt::getInstance() {
    static QxItControllerMgmt instance;
    return &instance;
}

QxItControllerMgmt::~QxItControllerMgmt() {}

void QxItControllerMgmt::setMayRepair(bool value) { repairCommand = value; }

bool QxItControllerMgmt::mayRepair() { return repairCommand; }

ArrayList<ControllerId*>* QxItControllerMgmt::discoverControllers() {
    if (state != 0) return nullptr;
    return QxItControllerExplorer::getInstance()->explore(getVendorDeviceList());
}

Controller* QxItControllerMgmt::createController(ControllerId* id) {
    if (state != 0 || id == nullptr) return nullptr;
    std::unique_ptr<CddpData> data(QxItCddp::getInstance()->getDetectData(id));
    if (data == nullptr) return nullptr;
    uint16_t code = QxItController::detect(data.get());
    if (code == ControllerDetectMethodList::kNoClass) return nullptr;
    Controller* controller = ControllerFactory::getInstance()->create(code, id);
    if (controller == nullptr) return nullptr;
    QuarrixItDp* provider = QuarrixItDp::getInstance(id->getType());
    if (provider != nullptr) controller->addDataProvider(provider);
    return controller;
}

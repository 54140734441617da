// The RAID-family sub-manager.
#include "access/QxControllerMgmt.h"

#include <memory>

#include "access/CddpData.h"
#include "access/Controller.h"
#include "access/ControllerFactory.h"
#include "access/ControllerTypes.h"
#include "access/CtVendorDeviceId.h"
#include "access/QenSasHwrController.h"
#include "access/QuarrixMfiDp.h"
#include "access/QxCddp.h"
#include "access/QxControllerExplorer.h"
#include "access/QxMfiControllerMgmt.h"
#include "firmware/QxLibCmd.h"

QxControllerMgmt* QxControllerMgmt::getInstance() {
    static QxMfiControllerMgmt instance;
    return &instance;
}

QxControllerMgmt::~QxControllerMgmt() {}

ArrayList<ControllerId*>* QxControllerMgmt::discoverControllers() {
    if (state != 0) return nullptr;
    return QxControllerExplorer::getInstance()->explore(getVendorDeviceList());
}

Controller* QxControllerMgmt::createController(ControllerId* id) {
    if (state != 0) return nullptr;
    int32_t status = 0;
    std::unique_ptr<CddpData> data(QxCddp::getInstance()->getDetectData(id, &status));
    // An id the library says is no controller of its gets no number; any other failure keeps the
    // controller's place.
    if (data == nullptr)
        return status != 0 && status != static_cast<int32_t>(QX_STATUS_INVALID_CONTROLLER)
                   ? keepFailedPlace(id, QenSasHwrController::kTypeCode, "controller information read", status)
                   : nullptr;
    uint16_t code = detectControllerType(data.get());
    if (code == ControllerDetectMethodList::kNoClass) return nullptr;
    Controller* controller = ControllerFactory::getInstance()->create(code, id);
    if (controller == nullptr) return nullptr;
    QuarrixMfiDp* provider = QuarrixMfiDp::getInstanceForType(ctrltype::kRaidLibrary);
    if (provider != nullptr) controller->addDataProvider(provider);
    return controller;
}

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
#include "access/QxItCtrlId.h"

namespace {
bool repairCommand = false;
}  // namespace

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
    QxItCtrlId* itId = dynamic_cast<QxItCtrlId*>(id);
    const bool readFailed = itId != nullptr && itId->getStatus() == QxItCtrlId::kReadFailed;
    if (readFailed && !itId->detectorRereads()) return createFailed(itId);
    int32_t status = 0;
    const char* read = nullptr;
    std::unique_ptr<CddpData> data(QxItCddp::getInstance()->getDetectData(id, &status, &read));
    // The states the library reports on purpose give no controller; any other failure is asked
    // once more where the explorer's read had succeeded, and an adapter whose read fails again
    // keeps its place.
    auto onPurpose = [&]() {
        return itId == nullptr || status == 0 || status == static_cast<int32_t>(QxItCtrlId::kInvalidRecoverable) ||
               status == static_cast<int32_t>(QxItCtrlId::kInvalidUnrecoverable);
    };
    if (data == nullptr && !readFailed && !onPurpose())
        data.reset(QxItCddp::getInstance()->getDetectData(id, &status, &read));
    if (data == nullptr) {
        if (onPurpose()) return nullptr;
        itId->setReadFailure(read, status, false);
        return createFailed(itId);
    }
    if (readFailed) itId->setStatus(QxItCtrlId::kUsable);
    uint16_t code = QxItController::detect(data.get());
    if (code == ControllerDetectMethodList::kNoClass) return nullptr;
    Controller* controller = ControllerFactory::getInstance()->create(code, id);
    if (controller == nullptr) return nullptr;
    QuarrixItDp* provider = QuarrixItDp::getInstance(id->getType());
    if (provider != nullptr) controller->addDataProvider(provider);
    return controller;
}

Controller* QxItControllerMgmt::createFailed(QxItCtrlId* id) {
    return keepFailedPlace(id, QxItController::kTypeCode, id->getFailedRead(), id->getFailedStatus());
}

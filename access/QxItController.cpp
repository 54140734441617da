// An IT or IR3 adapter.
#include "access/QxItController.h"

namespace {
ControllerDetectMethodList* registry = nullptr;
}

QxItController::QxItController(ControllerId* id) : Controller(id), OemController(id) { typeList.add(kTypeCode); }

QxItController::~QxItController() {}

Controller* QxItController::create(ControllerId* id) { return new QxItController(id); }

void QxItController::addDetectMethod(const DetectMethod& method) {
    ControllerDetectMethodList::addTo(registry, method);
}

uint16_t QxItController::detect(CddpData* data) {
    if (registry != nullptr && registry->getCount() > 0) return registry->detect(data);
    return kTypeCode;
}

// Controller of the QEN vendor branch.
#include "access/QenController.h"

namespace {
ControllerDetectMethodList* registry = nullptr;
}

QenController::QenController(ControllerId* id) : Controller(id), OemController(id) { typeList.add(4); }

QenController::~QenController() {}

void QenController::addDetectMethod(const DetectMethod& method) { ControllerDetectMethodList::addTo(registry, method); }

uint16_t QenController::detect(CddpData* data) {
    if (registry != nullptr && registry->getCount() > 0) return registry->detect(data);
    return 4;
}

// An IT or IR3 adapter.
#include "access/QxItController.h"

QxItController::QxItController(ControllerId* id) : Controller(id), ControllerClass(id) { typeList.add(kTypeCode); }

QxItController::~QxItController() {}

// Controller of the QEN vendor branch.
#include "access/QenController.h"

QenController::QenController(ControllerId* id) : Controller(id), ControllerClass(id) { typeList.add(kTypeCode); }

QenController::~QenController() {}

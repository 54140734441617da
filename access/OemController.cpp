// Controller of an OEM partner's branch of the class tree.
#include "access/OemController.h"

OemController::OemController(ControllerId* id) : Controller(id) { typeList.add(ctrltype::kOem); }

OemController::~OemController() {}

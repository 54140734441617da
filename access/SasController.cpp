// Controller of the SAS protocol.
#include "access/SasController.h"

SasController::SasController(ControllerId* id) : Controller(id), ProtocolController(id) {
    typeList.add(ctrltype::kSas);
}

SasController::~SasController() {}

// Controller branch of a transport protocol.
#include "access/ProtocolController.h"

ProtocolController::ProtocolController(ControllerId* id) : Controller(id) { typeList.add(2); }

ProtocolController::~ProtocolController() {}

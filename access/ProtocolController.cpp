// Controller branch of a transport protocol.
#include "access/ProtocolController.h"

ProtocolController::ProtocolController(ControllerId* id) : Controller(id) { typeList.add(ctrltype::kProtocol); }

ProtocolController::~ProtocolController() {}

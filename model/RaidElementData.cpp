// Base of every element's data object.
#include "model/RaidElementData.h"

#include "access/Controller.h"
#include "model/RaidElementId.h"

// Takes the controller's id once, at construction, and leaves it null without a controller; the
// destructor frees only the element's id.
RaidElementData::RaidElementData(Controller* controller, RaidElementId* id)
    : controller(controller), controllerId(controller ? controller->getControllerId() : nullptr), id(id) {}

RaidElementData::~RaidElementData() { delete id; }

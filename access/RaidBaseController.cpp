// Controller branch of RAID capability.
#include "access/RaidBaseController.h"

RaidBaseController::RaidBaseController(ControllerId* id) : Controller(id) { typeList.add(ctrltype::kRaidBase); }

RaidBaseController::~RaidBaseController() {}

// Controller with hardware RAID.
#include "access/HwrController.h"

HwrController::HwrController(ControllerId* id) : Controller(id), RaidBaseController(id) {
    typeList.add(ctrltype::kHwr);
}

HwrController::~HwrController() {}

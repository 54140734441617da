// Controller with hardware RAID.
#pragma once

#include "access/RaidBaseController.h"

class HwrController : public RaidBaseController {
public:
    explicit HwrController(ControllerId* id);
    ~HwrController() override = 0;
    int getTypeCode() override { return ctrltype::kHwr; }
};

// Controller branch of RAID capability.
#pragma once

#include "access/Controller.h"
class RaidBaseController : virtual public Controller {
public:
    explicit RaidBaseController(ControllerId* id);
    ~RaidBaseController() override = 0;
    int getTypeCode() override { return ctrltype::kRaidBase; }
    virtual uint16_t matchTypeList(ControllerTypeList& list) = 0;
};

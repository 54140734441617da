// Controller of an OEM partner's branch of the class tree.
#pragma once

#include "access/Controller.h"
class OemController : virtual public Controller {
public:
    explicit OemController(ControllerId* id);
    ~OemController() override = 0;
    int getTypeCode() override { return ctrltype::kOem; }
    virtual uint16_t matchTypeList(ControllerTypeList& list) = 0;
};

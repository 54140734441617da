// Controller branch of a transport protocol.
#pragma once

#include "access/Controller.h"
class ProtocolController : virtual public Controller {
public:
    explicit ProtocolController(ControllerId* id);
    // Being pure keeps the class abstract, but the destructor still needs a body because derived
    // destructors call it.
    ~ProtocolController() override = 0;
    int getTypeCode() override { return ctrltype::kProtocol; }
    virtual uint16_t matchTypeList(ControllerTypeList& list) = 0;
};

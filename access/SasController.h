// Controller of the SAS protocol.
#pragma once

#include "access/ProtocolController.h"

class SasController : public ProtocolController {
public:
    explicit SasController(ControllerId* id);
    ~SasController() override = 0;
    int getTypeCode() override { return ctrltype::kSas; }
};

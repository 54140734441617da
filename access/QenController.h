// Controller of the QEN vendor branch.
#pragma once

#include "access/ControllerClass.h"
#include "access/OemController.h"

class QenController : public ControllerClass<QenController, OemController> {
public:
    enum : uint16_t { kTypeCode = ctrltype::kQen };

    explicit QenController(ControllerId* id);
    ~QenController() override = 0;
    // A subclass needs its own override: kTypeCode here is bound to this class's value, even where
    // the subclass declares another kTypeCode.
    int getTypeCode() override { return kTypeCode; }
    uint8_t getBaseIndex() override { return 0; }
    std::string getVendorName() override { return "QEN"; }
};

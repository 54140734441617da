// An IT or IR3 adapter: every adapter of the IT and IR3 libraries is one.
#pragma once

#include "access/ControllerClass.h"
#include "access/OemController.h"

class QxItController : public ControllerClass<QxItController, OemController> {
public:
    enum : uint16_t { kTypeCode = ctrltype::kItFamily };

    explicit QxItController(ControllerId* id);
    ~QxItController() override;
    int getTypeCode() override { return kTypeCode; }
    const char* getName() override { return "Quarrix IT Controller"; }
    uint8_t getBaseIndex() override { return 0; }
    std::string getVendorName() override { return "QEN"; }
    uint16_t matchTypeList(ControllerTypeList&) override { return 0; }
};

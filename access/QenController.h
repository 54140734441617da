// Controller of the QEN vendor branch.
#pragma once

#include "access/ControllerDetectMethodList.h"
#include "access/OemController.h"

class QenController : public OemController {
public:
    explicit QenController(ControllerId* id);
    ~QenController() override = 0;
    int getTypeCode() override { return 4; }
    uint8_t getBaseIndex() override { return 0; }
    std::string getVendorName() override { return "QEN"; }

    static void addDetectMethod(const DetectMethod& method);
    // The registry's answer, or 4 when no method is registered.
    static uint16_t detect(CddpData* data);
};

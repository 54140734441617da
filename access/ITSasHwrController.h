// SAS adapter class of the IT branch; registered with detection, never built.
#pragma once

#include "access/CtVendorDeviceId.h"
#include "access/HwrController.h"
#include "access/QxItController.h"
#include "access/SasController.h"

class ITSasHwrController : public ControllerClass<ITSasHwrController, QxItController>,
                           public SasController,
                           public HwrController {
public:
    explicit ITSasHwrController(ControllerId* id);
    ~ITSasHwrController() override;
    int getTypeCode() override { return kTypeCode; }
    const char* getName() override { return "Bv Sas Controller"; }
    uint8_t getBaseIndex() override { return 0; }
    std::string getVendorName() override { return "QEN"; }
    uint16_t matchTypeList(ControllerTypeList& list) override;

    static ArrayList<CtVendorDeviceId*>* getVendorDeviceIds();
};

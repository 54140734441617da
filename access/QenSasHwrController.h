// A RAID-family controller: every controller of the RAID-family library is one.
#pragma once

#include "access/CtVendorDeviceId.h"
#include "access/HwrController.h"
#include "access/QenController.h"
#include "access/SasController.h"

class QenSasHwrController : public ControllerClass<QenSasHwrController, QenController>,
                            public SasController,
                            public HwrController {
public:
    enum : uint16_t { kTypeCode = ctrltype::kRaidFamily };

    explicit QenSasHwrController(ControllerId* id);
    ~QenSasHwrController() override;
    int getTypeCode() override { return kTypeCode; }
    const char* getName() override { return "QEN Sas Controller"; }
    uint8_t getBaseIndex() override { return 0; }
    std::string getVendorName() override { return "QEN"; }
    // The last own type code that the given list holds; 255 when none.
    uint16_t matchTypeList(ControllerTypeList& list) override;

    static ArrayList<CtVendorDeviceId*>* getVendorDeviceIds();
};

// Shared by the two classes that match type lists.
uint16_t matchOwnTypeList(const ControllerTypeList& own, const ControllerTypeList& given);

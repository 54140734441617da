// The RAID-family sub-manager: controllers of the dynamically loaded library.
#pragma once

#include "access/ControllerMgmt.h"

class QxControllerMgmt : public ControllerMgmt {
public:
    // The singleton, of the subclass QxMfiControllerMgmt.
    static QxControllerMgmt* getInstance();

    ArrayList<ControllerId*>* discoverControllers() override;
    // A QenSasHwrController with the RAID-family provider, or null when the controller's
    // information cannot be read.
    Controller* createController(ControllerId* id) override;
    ~QxControllerMgmt() override;

protected:
    QxControllerMgmt() : state(0) {}

private:
    uint8_t state;  // any state but 0 finds and creates nothing
};

// The sub-manager of the IT-family adapters: both linked-in libraries.
#pragma once

#include "access/ControllerMgmt.h"

class QxItCtrlId;

class QxItControllerMgmt : public ControllerMgmt {
public:
    static QxItControllerMgmt* getInstance();

    ArrayList<ControllerId*>* discoverControllers() override;
    // A QxItController with the provider of its library, or null. An adapter whose discovery
    // read failed, and failed again where the detector reads it once more, is created carrying
    // that read's failure and is sent nothing.
    Controller* createController(ControllerId* id) override;
    ~QxItControllerMgmt() override;

    // Set before detection: the command may repair a controller in a recoverable state.
    static void setMayRepair(bool value);
    static bool mayRepair();

private:
    QxItControllerMgmt();
    Controller* createFailed(QxItCtrlId* id);
    uint8_t state;  // any state but 0 finds and creates nothing
};

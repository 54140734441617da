// The RAID-family sub-manager: controllers of the dynamically loaded library.
#pragma once

#include "access/ControllerMgmt.h"

class QxControllerMgmt : public ControllerMgmt {
public:
    // The singleton, of the subclass QxMfiControllerMgmt.
    static QxControllerMgmt* getInstance();

    ArrayList<ControllerId*>* discoverControllers() override;
    // A QenSasHwrController with the RAID-family provider. A listed controller whose information
    // read fails (asked once more) keeps its place: it is created carrying that read's failure,
    // without a provider. An id the library calls invalid (0x800A) gets no controller.
    Controller* createController(ControllerId* id) override;
    ~QxControllerMgmt() override;

protected:
    QxControllerMgmt() : state(0) {}

private:
    uint8_t state;  // any state but 0 finds and creates nothing
};

// Detector of the IT-family libraries: the controller information through the library that
// the identity's tag names.
#pragma once

#include "access/ControllerDetectorDataProvider.h"

class QxItCddp : public ControllerDetectorDataProvider {
public:
    static QxItCddp* getInstance();
    CddpData* getDetectData(ControllerId* id) override;
    // 0, record untouched: IT-family code reads PCI information through its own commands.
    int32_t getPciInfo(ControllerId* id, uint8_t* record) override;
    ~QxItCddp() override;

private:
    QxItCddp() {}
};

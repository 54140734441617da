// Detector of the RAID-family library: controller information and PCI location.
#pragma once

#include "access/ControllerDetectorDataProvider.h"

class QxCddp : public ControllerDetectorDataProvider {
public:
    static QxCddp* getInstance();
    CddpData* getDetectData(ControllerId* id) override;
    // 0 without sending anything for a null id.
    int32_t getPciInfo(ControllerId* id, uint8_t* record) override;
    ~QxCddp() override;

private:
    QxCddp() {}
};

// Detector of the RAID-family library: controller information and PCI location.
#pragma once

#include "access/ControllerDetectorDataProvider.h"

class QxCddp : public ControllerDetectorDataProvider {
public:
    static QxCddp* getInstance();
    CddpData* getDetectData(ControllerId* id) override;
    // The same; on failure *status is the read's status (0 when nothing was sent). The library
    // asks a read that fails or comes back short once more (busy when it stays short).
    CddpData* getDetectData(ControllerId* id, int32_t* status);
    // 0 without sending anything for a null id.
    int32_t getPciInfo(ControllerId* id, uint8_t* record) override;
    ~QxCddp() override;

private:
    QxCddp() {}
};

// Detector of the IT-family libraries: the controller information through the library that
// the identity's tag names.
#pragma once

#include "access/ControllerDetectorDataProvider.h"

class QxItCddp : public ControllerDetectorDataProvider {
public:
    static QxItCddp* getInstance();
    CddpData* getDetectData(ControllerId* id) override;
    // The same; on failure *status is the read's status (0 when nothing was sent) and *read names it.
    CddpData* getDetectData(ControllerId* id, int32_t* status, const char** read);
    // The page a controller-information read of the library of tag that failed with status
    // stopped at, told by what the library filled of the record before it stopped.
    static const char* failedRead(const uint8_t* record, uint32_t tag, int32_t status);
    // 0, record untouched: IT-family code reads PCI information through its own commands.
    int32_t getPciInfo(ControllerId* id, uint8_t* record) override;
    ~QxItCddp() override;

private:
    QxItCddp() {}
};

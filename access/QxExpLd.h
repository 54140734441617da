// Exposure object of this platform: the hypervisor needs no notification, so every operation is empty.
#pragma once

#include "access/ExpLd.h"

class QxExpLd : public ExpLd {
public:
    static QxExpLd* getInstance(uint8_t ctrlIndex = 0);
    int notifyConfigChange(Controller*, uint16_t, uint8_t) override { return 0; }
    int getVdOsDriveName(uint16_t, char*, Controller*) override { return 0; }
    int getPdOsDriveName(uint16_t, char*, Controller*) override { return 0; }
    int reserved() override { return 0; }
    ~QxExpLd() override;

private:
    QxExpLd() {}
};

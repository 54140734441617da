// Operating-system exposure interface, told about configuration changes.
#pragma once

#include <cstdint>

class Controller;

class ExpLd {
public:
    // Change kinds: 0 new configuration, 1 virtual drive deleted, 3 configuration cleared.
    virtual int notifyConfigChange(Controller* controller, uint16_t targetId, uint8_t kind) = 0;
    virtual int getVdOsDriveName(uint16_t targetId, char* out, Controller* controller) = 0;
    virtual int getPdOsDriveName(uint16_t deviceId, char* out, Controller* controller) = 0;
    virtual int reserved() = 0;
    virtual ~ExpLd();
};

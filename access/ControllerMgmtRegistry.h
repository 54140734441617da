// Registry of the controller sub-managers, asked in registration order.
#pragma once

#include <cstdint>

class ControllerMgmt;

void addControllerMgmt(ControllerMgmt* mgmt);
uint16_t getControllerMgmtCount();

// Appends the sub-manager's singleton when constructed.
template <class M>
class ControllerMgmtRegistration {
public:
    ControllerMgmtRegistration() { addControllerMgmt(M::getInstance()); }
};

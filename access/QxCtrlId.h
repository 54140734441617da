// Identity of a RAID-family controller: the id its library reported.
#pragma once

#include "access/ControllerId.h"

class QxCtrlId : public ControllerId {
public:
    explicit QxCtrlId(uint32_t libCtrlId, uint8_t index = kNotNumbered) : ControllerId(index), libCtrlId(libCtrlId) {}
    ~QxCtrlId() override;
    uint32_t getLibCtrlId() const { return libCtrlId; }

private:
    uint32_t libCtrlId;
};

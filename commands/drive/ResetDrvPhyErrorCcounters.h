// The drive counter reset processor: a drive's own phy error counters, or the error counters the
// controller keeps for a drive or for its slot (empty slots too).
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "commands/drive/DriveCp.h"

class CmdObject;
class CpController;

class ResetDrvPhyErrorCcounters : public DriveCp {
public:
    ResetDrvPhyErrorCcounters() {}
    ~ResetDrvPhyErrorCcounters() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static ResetDrvPhyErrorCcounters* createCp(uint16_t typeCode) {
        return cprow::create<ResetDrvPhyErrorCcounters>(typeCode);
    }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ResetDrvPhyErrorCcounters>(); }
};

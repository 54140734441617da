// /cx/vx stop|abort init|cc|bgi|erase and /cx/jbodx stop init|erase: ends a running (or paused)
// operation on each addressed logical drive, one status row per drive.
#pragma once

#include <cstdint>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"

class StopVdOpCp : public LdCpFrame<StopVdOpCp> {
public:
    explicit StopVdOpCp(uint16_t) {}

protected:
    int run(CpController* cp, CmdObject* cmd) override;
};

// /cx/vx pause cc|bgi: pauses the running background operation of each addressed VD.
#pragma once

#include <cstdint>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"

class SuspendVdOpCp : public LdCpFrame<SuspendVdOpCp> {
public:
    explicit SuspendVdOpCp(uint16_t) {}

protected:
    int run(CpController* cp, CmdObject* cmd) override;
};

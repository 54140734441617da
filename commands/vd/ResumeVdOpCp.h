// /cx/vx resume cc|bgi: resumes the paused background operation of each addressed VD.
#pragma once

#include <cstdint>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"

class ResumeVdOpCp : public LdCpFrame<ResumeVdOpCp> {
public:
    explicit ResumeVdOpCp(uint16_t) {}

protected:
    int run(CpController* cp, CmdObject* cmd) override;
};

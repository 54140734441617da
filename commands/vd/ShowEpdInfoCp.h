// /cx/jbodx show [all|unmap]: the JBOD list, each JBOD's detailed sections, or its unmap setting.
#pragma once

#include <cstdint>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"

class ShowEpdInfoCp : public LdCpFrame<ShowEpdInfoCp> {
public:
    explicit ShowEpdInfoCp(uint16_t) {}

protected:
    int run(CpController* cp, CmdObject* cmd) override;
};

// /cx/vx show bbmt and /cx/vx delete bbmt: each VD's corrected and uncorrected bad-block log
// entries, and the clearing of its bad-block table.
#pragma once

#include <cstdint>
#include <string>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"

class BbmtCp : public LdCpFrame<BbmtCp> {
public:
    explicit BbmtCp(uint16_t) {}

    void buildStatusRow(uint8_t ctrl, uint8_t targetId, int errorCode, const std::string& message, json::Object& row);

protected:
    int run(CpController* cp, CmdObject* cmd) override;
};

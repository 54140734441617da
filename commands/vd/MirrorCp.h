// /cx/dx add mirror src=<n> [force]: joins a drive group's broken mirror; /cx/dx split mirror is
// refused (splitting is an offline operation).
#pragma once

#include <cstdint>
#include <string>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"

class MirrorCp : public LdCpFrame<MirrorCp> {
public:
    explicit MirrorCp(uint16_t) {}

    void buildStatusRow(uint8_t dg, int code, const std::string& message, json::Object& row);
    int setResult(int code, std::string text);

protected:
    int run(CpController* cp, CmdObject* cmd) override;
};

// /cx/dx set security|hidden|transport: one drive-group setting, sent to the first VD of each
// addressed drive group's first array, one status row per drive group.
#pragma once

#include <cstdint>
#include <string>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"

class SetDgCp : public LdCpFrame<SetDgCp> {
public:
    explicit SetDgCp(uint16_t) {}

    // Clears the row, then fills "DG", "Property", "Value", "Status", "Description".
    void buildPropertyRow(uint8_t dg, const std::string& property, const std::string& value, int code,
                          const std::string& description, json::Object& row);
    // Records the command's result and text; returns the code.
    int setResult(int code, std::string text);

protected:
    int run(CpController* cp, CmdObject* cmd) override;
};

// /cx/vx show [all|init|cc|bgi|migrate|erase|autobgi|unmap] and /cx/jbodx show init|erase:
// the VD list, the detailed view, operation progress and the AutoBGI and unmap settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "command/TokenIds.h"
#include "commands/vd/LdCpFrame.h"

class ShowVdInfoCp : public LdCpFrame<ShowVdInfoCp> {
public:
    // The background operations of a progress row, by their codes.
    enum VdOp : uint8_t { OP_INIT = 0, OP_CC = 1, OP_BGI = 2, OP_MIGRATE = 4, OP_ERASE = 5 };

    explicit ShowVdInfoCp(uint16_t) {}

    // Fills one progress row from the nine words of the progress record.
    static void showVdOpProgress(uint8_t ldNumber, const uint32_t words[9], uint8_t op, json::Object& row,
                                 bool pointInTime, bool isVd, bool epdWording);
    // The time-left text of progress value P (65535 = done) after elapsed seconds (or, with the
    // point-in-time capability, seconds per percent) into buffer.
    static void formatEstimatedTimeLeft(uint16_t progress, uint16_t elapsed, bool pointInTime, char* buffer,
                                        size_t size);

protected:
    int run(CpController* cp, CmdObject* cmd) override;

private:
    void addLdStatusRow(uint8_t ldNumber, int code, const std::string& text, json::Object& row, bool isVd,
                        bool epdWording);
    // 0 when the drive's kind is the requested one; -1 otherwise (with a row unless all).
    int validateIsVDorEPD(VirtualDisk* vd, bool isVd, bool all, uint8_t ldNumber, bool epdWording);

    bool plainRowProduced = false;
};

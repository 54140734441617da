// The requested boot drive of an IT-family adapter: /cx[/ex]/sx set bootdrive=on|off edits BIOS
// page 2 in the controller's NVRAM, naming the drive as the device mapping mode of IOC page 8 asks.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "itcommands/common/ITDriveListCp.h"

class CmdObject;
class CpController;

class ITStBootDevCp : public ITDriveListCp {
public:
    // 0, -1 or a library status.
    int process(CpController* cpController, CmdObject* cmd) override;

    static ITStBootDevCp* createCp(uint16_t typeCode) { return cprow::create<ITStBootDevCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITStBootDevCp>(); }

private:
    // The answer of a page read or write that failed with `status`: it names the request, and a
    // header request that gave no page exits 255.
    int failedPage(int status, unsigned index);
};

// (value >> (firstBit - 1)) masked to width bits, bits counted from 1.
uint32_t getBitField(uint32_t value, uint32_t firstBit, uint32_t width);

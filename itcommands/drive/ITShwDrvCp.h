// The drive show processor of IT-family adapters: drive table rows, or each drive's detailed
// report with show all.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "itcommands/common/ITDriveListCp.h"

class CmdObject;
class CpController;

class ITShwDrvCp : public ITDriveListCp {
public:
    ITShwDrvCp();
    ~ITShwDrvCp() override {}

    // 0 when every drive was shown; a drive's status, 255 for a list with misses or of tapes only
    // (plain form), or -1 for a refused option.
    int process(CpController* cpController, CmdObject* cmd) override;

    static ITShwDrvCp* createCp(uint16_t typeCode) { return cprow::create<ITShwDrvCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITShwDrvCp>(); }
};

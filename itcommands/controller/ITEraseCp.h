// The erase command of an IT-family adapter: the persistent configuration pages only.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class ITEraseCp : public VWCliRootCp {
public:
    // 0 after a successful erase, -1 otherwise.
    int process(CpController* cpController, CmdObject* cmd) override;

    static ITEraseCp* createCp(uint16_t typeCode) { return cprow::create<ITEraseCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITEraseCp>(); }
};

// The drive state processor: online, offline, missing, good, JBOD (or EPD), boot drive, JBOD security,
// deleting a JBOD and drive task management.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "commands/drive/DriveCp.h"

class CmdObject;
class CpController;

class SetDrvStateCp : public DriveCp {
public:
    SetDrvStateCp() {}
    ~SetDrvStateCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static SetDrvStateCp* createCp(uint16_t typeCode) { return cprow::create<SetDrvStateCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SetDrvStateCp>(); }
};

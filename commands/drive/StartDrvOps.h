// The start processor of drive operations: rebuild, initialization, locate, copyback, erase, sanitize, secure erase, spin down and up.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "commands/drive/DriveCp.h"

class CmdObject;
class CpController;

class StartDrvOps : public DriveCp {
public:
    StartDrvOps() {}
    ~StartDrvOps() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static StartDrvOps* createCp(uint16_t typeCode) { return cprow::create<StartDrvOps>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<StartDrvOps>(); }
};

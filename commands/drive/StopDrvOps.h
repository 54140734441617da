// The stop processor of drive operations: rebuild, initialization, locate, copyback and erase.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "commands/drive/DriveCp.h"

class CmdObject;
class CpController;

class StopDrvOps : public DriveCp {
public:
    StopDrvOps() {}
    ~StopDrvOps() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static StopDrvOps* createCp(uint16_t typeCode) { return cprow::create<StopDrvOps>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<StopDrvOps>(); }
};

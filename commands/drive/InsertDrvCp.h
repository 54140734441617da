// The insert processor: puts one drive into the place of a missing drive of an array.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "commands/drive/DriveCp.h"

class CmdObject;
class CpController;

class InsertDrvCp : public DriveCp {
public:
    InsertDrvCp();
    ~InsertDrvCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static InsertDrvCp* createCp(uint16_t typeCode) { return cprow::create<InsertDrvCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<InsertDrvCp>(); }
};

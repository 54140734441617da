// The delete hotsparedrive processor: removes the spare role of the drives of a path.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "commands/drive/DriveCp.h"

class Array;
class CmdObject;
class CpController;

class DeleteHSPCp : public DriveCp {
public:
    DeleteHSPCp();
    ~DeleteHSPCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static DeleteHSPCp* createCp(uint16_t typeCode) { return cprow::create<DeleteHSPCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<DeleteHSPCp>(); }
};

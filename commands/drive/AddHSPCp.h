// The add hotsparedrive processor: makes global or dedicated spares of the drives of a path.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "commands/drive/DriveCp.h"

class Array;
class CmdObject;
class CpController;

class AddHSPCp : public DriveCp {
public:
    AddHSPCp();
    ~AddHSPCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static AddHSPCp* createCp(uint16_t typeCode) { return cprow::create<AddHSPCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<AddHSPCp>(); }

    // The arrays named by dgs= (drive-group numbers) or by array references; *arrays is a new
    // list, or null after the failure has been printed.
    int getDedicatedArrayList(CmdObject* command, ArrayList<Array*>** arrays);
};

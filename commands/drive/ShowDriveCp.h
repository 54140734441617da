// The drive show processor of RAID-family controllers: the drive table, show all, power-on
// hours, key ids and the JBOD view of a drive path.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "commands/drive/DriveCp.h"

class CmdObject;
class CpController;

class ShowDriveCp : public DriveCp {
public:
    ShowDriveCp();
    ~ShowDriveCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static ShowDriveCp* createCp(uint16_t typeCode) { return cprow::create<ShowDriveCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ShowDriveCp>(); }
};

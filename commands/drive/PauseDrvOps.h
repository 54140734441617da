// The pause processor of a drive's rebuild or copyback.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "commands/drive/DriveSuspendResume.h"

// Declares pausing as a processor that overrides process alone and leaves the work to
// DriveSuspendResume; the static functions pass this class to the cprow templates.
class CmdObject;
class CpController;

class PauseDrvOps : public DriveSuspendResume {
public:
    PauseDrvOps() {}
    ~PauseDrvOps() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static PauseDrvOps* createCp(uint16_t typeCode) { return cprow::create<PauseDrvOps>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<PauseDrvOps>(); }
};

// The resume processor of a drive's rebuild or copyback.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "commands/drive/DriveSuspendResume.h"

// Declares resuming as its own processor type, so that cprow can create it and list its tokens
// separately; apart from process, its behaviour is inherited from DriveSuspendResume.
class CmdObject;
class CpController;

class ResumeDrvOps : public DriveSuspendResume {
public:
    ResumeDrvOps() {}
    ~ResumeDrvOps() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static ResumeDrvOps* createCp(uint16_t typeCode) { return cprow::create<ResumeDrvOps>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ResumeDrvOps>(); }
};

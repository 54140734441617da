// The download command of an IT-family adapter: firmware, package, option-ROM, CPLD and PSoC
// images, checked against the controller before the library flashes them.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class ITCtFlshCp : public VWCliRootCp {
public:
    // 0, -1 for a refusal, or the library's or the PSoC programmer's status.
    int process(CpController* cpController, CmdObject* cmd) override;

    // The text a library status of the flash is reported with.
    std::string flashStatusText(int status);

    static ITCtFlshCp* createCp(uint16_t typeCode) { return cprow::create<ITCtFlshCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITCtFlshCp>(); }
};

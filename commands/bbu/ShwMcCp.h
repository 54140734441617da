// The energy-pack status processor: /cx show energypack answers the pack's state in one word.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class ShwMcCp : public VWCliRootCp {
public:
    ShwMcCp() {}
    ~ShwMcCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    // Every controller type.
    static ShwMcCp* createCp(uint16_t typeCode);
    // A new list holding TOKEN_CPID_CTRL_MCINFO; the registry deletes it.
    static ArrayList<unsigned short>* getTokenIdList();

    // The word of a status record's fwStatus bits.
    static const char* stateWord(const uint8_t* status);
};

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

    static ShwMcCp* createCp(uint16_t typeCode) { return cprow::create<ShwMcCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ShwMcCp>(); }

    // The word of a status record's fwStatus bits.
    static const char* stateWord(const uint8_t* status);
};

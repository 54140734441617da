// /cx/mx show and /cx/mx set mode=internal|external|auto: the modes of the controller's connector
// multiplexers (x a connector number or "all").
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class Adapter;
class CmdObject;
class CpController;

class CtModeMuxCp : public VWCliRootCp {
public:
    static CtModeMuxCp* createCp(uint16_t typeCode) { return cprow::create<CtModeMuxCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<CtModeMuxCp>(); }

    int process(CpController* controller, CmdObject* cmd) override;

    // The name of a mode value (1 to 3); null for any other.
    static const char* modeName(uint8_t mode);
    // The mode value of a mode keyword's token id; 0 for any other.
    static uint8_t modeOfToken(int tokenId);

private:
    int show(Adapter* adapter, bool every, uint8_t connector);
    int set(Adapter* adapter, bool every, uint8_t connector, uint8_t mode);
    // The set failure row in the Detailed Status rows; returns status.
    int setFailure(int status, const char* text);

    uint8_t ctrlIndex = 0;
    json::Array failureRows, successRows;
    std::string successText, errorText;
};

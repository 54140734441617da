// The restart command of an IT-family adapter: one hard reset through its library.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"

class CmdObject;
class CpController;

class ITRestartCp : public VWCliRootCp {
public:
    // The library status of the reset (0 on success).
    int process(CpController* cpController, CmdObject* cmd) override;

    // Sends the reset packet; a failure is reported at once. The library status.
    int ResetController(CpController* cpController, CmdObject* cmd, uint32_t libCtrlId);
    // Fills the failure row; nothing for status 0.
    void buildFailureRow(uint8_t ctrlIndex, int status, const char* operation, json::Object& row);
    void buildSuccessRow(uint8_t ctrlIndex, int value, json::Object& row);

    static ITRestartCp* createCp(uint16_t typeCode) { return cprow::create<ITRestartCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITRestartCp>(); }
};

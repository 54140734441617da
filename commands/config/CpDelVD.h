// The deletion processor: /cx/vN del, /cx/vall del, /cx/jbodN del and /cx delete config.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"

class CmdObject;
class CpController;
class KeyValueQuery;

class CpDelVD : public DriveListCp {
public:
    CpDelVD() {}
    ~CpDelVD() override {}

    // 0 when every named drive was deleted, else -1 or the status of a command-level refusal.
    int process(CpController* controller, CmdObject* cmd) override;

    static CpDelVD* createCp(uint16_t typeCode) { return cprow::create<CpDelVD>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<CpDelVD>(); }

    // /cx delete config.
    int process_vall(KeyValueQuery& options);
    // Completes the description (success or failure message of the kind, firmware text),
    // records and prints it; returns status.
    int reportResult(int status, std::string text, bool vdFlag, bool nonJbodFlag);
    bool ldSpecifiedOnCmdLine(uint16_t ld, CmdObject* cmd);
};

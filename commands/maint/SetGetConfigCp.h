// /cx get config file=NAME and /cx set config file=NAME: the controller's configuration saved to a
// file and restored from one.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;
class KeyValueQuery;

class SetGetConfigCp : public VWCliRootCp {
public:
    SetGetConfigCp();
    static SetGetConfigCp* createCp(uint16_t typeCode) { return cprow::create<SetGetConfigCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SetGetConfigCp>(); }

    // 0 on success, -1 on any failure.
    int process(CpController* controller, CmdObject* cmd) override;
    int saveCFG(CpController* controller, KeyValueQuery& options, std::string& description);
    int restoreCFG(CpController* controller, KeyValueQuery& options, std::string& description);
};

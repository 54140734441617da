// The firmware terminal-log processor: /cx show termlog [type=contents|config],
// /cx set termlog=on|off|offthisboot and /cx delete termlog.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class TrmLgCP : public VWCliRootCp {
public:
    TrmLgCP() {}
    ~TrmLgCP() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static TrmLgCP* createCp(uint16_t typeCode) { return cprow::create<TrmLgCP>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<TrmLgCP>(); }

    // "Ctrl", "Method", then "Result" (code 0), or "Result" "-", "ErrMsg" and "ErrCd".
    static void addTermlogStatusRow(uint8_t ctrlIndex, int statusCode, const char* method, const std::string& message,
                                    json::Object& row);
    // The setting byte's word.
    static const char* settingText(uint8_t setting);
};

// The drive status views: rebuild, copyback, initialization, erase, sanitize and patrol read
// progress, error counters, phy error counters and SMART data.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "commands/drive/DriveCp.h"

class CmdObject;
class CpController;
class PhysicalDevice;

class ShowDrvOpStatus : public DriveCp {
public:
    ShowDrvOpStatus() {}
    ~ShowDrvOpStatus() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static ShowDrvOpStatus* createCp(uint16_t typeCode) { return cprow::create<ShowDrvOpStatus>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ShowDrvOpStatus>(); }

private:
    struct Run;
    void missingSlotPass(Run& run);
    void progressView(Run& run, PhysicalDevice* pd, const std::string& path, const uint8_t* record);
    void errorCounterView(Run& run, PhysicalDevice* pd, const std::string& path);
    void phyCounterView(Run& run, PhysicalDevice* pd, const std::string& path);
    void smartView(Run& run, PhysicalDevice* pd, uint16_t enclId, uint8_t slot, const std::string& path);
};

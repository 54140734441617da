// The phy commands of an IT-family adapter: show, error counters, state, reset, link-speed compare.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"

class CmdObject;
class CpController;

class ITCtPhyCp : public VWCliRootCp {
public:
    int process(CpController* cpController, CmdObject* cmd) override;

    // SAS IO unit page 0 into a new buffer (delete[]); 0, -1 or the page read's status.
    int GetSasIoUnitPage0(CpController* cpController, uint8_t** page, uint32_t* length);
    int SetPhyState(CpController* cpController, bool enable, uint8_t phyCount, bool all, uint8_t phy,
                    std::string& message);
    int PhyLinkReset(CpController* cpController, bool hard, uint8_t phy, std::string& message);
    int GetPhyLinkErrorStat(CpController* cpController, uint8_t phy);
    static const char* GetSASPhyLinkSpeed(uint8_t code);

    void addLinkSpeedRow(uint8_t phy, const char* text);
    void addLinkTestRow(uint8_t phy, bool passed);
    void addErrorCounterRow(uint8_t phy, const uint32_t counters[4]);
    void addErrorCounterFailureRow(uint8_t phy, const std::string& message, int status);
    void addOperationRow(int status, uint8_t phy, const std::string& operation, const std::string& message);
    void addPhyStatusRow(const std::string& path, const std::string& message, int status);
    static const char* getErrorCounterLegend();

    static ITCtPhyCp* createCp(uint16_t typeCode) { return cprow::create<ITCtPhyCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITCtPhyCp>(); }

private:
    // What of SAS IO unit page 1 came back short for the state write ("header", "current copy"),
    // so that nothing was written; null when nothing came back short.
    const char* shortRead = nullptr;
    json::Object successRow;
    json::Object failureRow;
    json::Array successRows;
    json::Array failureRows;
};

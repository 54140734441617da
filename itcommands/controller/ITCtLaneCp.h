// The PCIe lanes of an IT adapter: /cx/lnx show and /cx/lnall show.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"

class CmdObject;
class CpController;

class ITCtLaneCp : public VWCliRootCp {
public:
    static const uint32_t kLaneTableSize = 392;
    static const uint32_t kMaxLanes = 24;

    int process(CpController* cpController, CmdObject* cmd) override;
    int handleShowCommand(CpController* cpController, CmdObject* cmd);
    // The lane table through the lane DCMD; 0, or -1 when the library fails.
    int getAllLaneConnectionInfo(CpController* cpController, uint8_t* table);
    static std::string mapSpeed(uint8_t mask);
    void addLaneRow(uint32_t lane, uint16_t laneId, bool disabled, uint8_t connector, uint8_t link, bool linkPresent,
                    const std::string& current, const std::string& address, const std::string& supported,
                    const std::string& maximum, uint8_t clockMode, uint8_t deviceType);
    void addLaneStatusRow(int status, uint32_t lane, const std::string& message);

    static ITCtLaneCp* createCp(uint16_t typeCode) { return cprow::create<ITCtLaneCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITCtLaneCp>(); }

private:
    uint8_t ctrlIndex = 0;
    bool pcieSupported = false;
    bool allLanes = false;
    bool invalidLane = false;
    bool extendedForm = false;
    json::Object successRow;
    json::Object failureRow;
    json::Array successRows;
    json::Array failureRows;
};

// /cx/lnx show and /cx/lnx set lanespeed=0|2.5|5|8|16: the controller's PCIe lanes (x a lane, a
// list, a range, or "all").
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class Adapter;
class CmdObject;
class CpController;

class CtLaneCp : public VWCliRootCp {
public:
    static CtLaneCp* createCp(uint16_t typeCode) { return cprow::create<CtLaneCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<CtLaneCp>(); }

    // 0 success, 1 some lane failed, -1 refused, else the failing status.
    int process(CpController* controller, CmdObject* cmd) override;
    int handleShowCommand(CpController* controller, CmdObject* cmd);
    int handleSetCommand(CpController* controller, CmdObject* cmd);
    // One lane-speed request: mailbox byte 0 the lane, byte 1 the speed code.
    int sendMfiSetCmd(uint32_t opcode, void* buffer, uint8_t lane, uint8_t speedCode, CpController* controller);

    // The speeds of a mask's bits 0-3 ("2.5", "5", "8", "16") joined by ","; empty without one.
    static std::string mapSpeed(uint8_t mask);
    // The speed text of a lanespeed value: v + ".0" without a point, else the integer part, the
    // point and one decimal digit when the next character is absent or "0"; else "Not_Valid".
    static std::string normaliseSpeed(const std::string& value);

private:
    void buildLaneInfoRow(uint32_t laneNo, const uint8_t* entry);
    void buildLaneStatusRow(int status, uint32_t laneNo, const std::string& text);
    void buildLaneSpeedStatusRow(int status, uint32_t laneNo, const std::string& speedLabel, const std::string& text);
    // The adapter of the controller; false after answering with message 61.
    bool fetchAdapter(CpController* controller);

    Adapter* adapter = nullptr;
    uint8_t ctrlIndex = 0;
    json::Object failureRow, successRow;
    json::Array failureRows, successRows;
    std::string setErrorText;
    bool allLanes = false;
    bool failed = false;
    std::string speedText;
    bool clockModeCapable = false;
};

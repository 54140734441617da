// The phy processor of RAID-family controllers: /cx/px show [all] lists the controller's phys
// and their error counters, /cx/px set linkspeed= limits their link speed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"
#include "document/json/Json.h"
#include "firmware/SasConfig.h"

class Adapter;
class CmdObject;
class CpController;
class KeyValueQuery;

class CtPhyCp : public DriveListCp {
public:
    CtPhyCp();
    ~CtPhyCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static CtPhyCp* createCp(uint16_t typeCode) { return cprow::create<CtPhyCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<CtPhyCp>(); }

    int handleShowCommand(CpController* controller, CmdObject* cmd);
    int handleSetCommand(CpController* controller, CmdObject* cmd);
    int sendMfiCmd(uint32_t opcode, void* buffer, CpController* controller);
    int sendMfiSetCmd(uint32_t opcode, void* buffer, uint8_t phy, uint8_t speed, CpController* controller);

    // The link-speed text of an option value: "12" and "12.00" become "12.0", "12.05" "Not_Valid".
    static std::string normaliseLinkSpeed(const std::string& value);
    // The speed code of a normalised text; false for a text outside the five speeds.
    static bool speedCode(const std::string& text, uint8_t* code);
    // "No limit ", "1.5Gb/s " ... for a speed code; 0xFF is "N/A" where `current` is set.
    static std::string linkSpeedText(uint32_t code, bool current);
    static std::string deviceTypeText(uint32_t word);

    VX_SAS_PHY_CONNECTIONS phyConnections;

private:
    // Phys the record holds: its count, at most the 24 entries it has room for.
    uint32_t recordPhys() const;
    // The phys to work on (all, or the listed ones that the record holds) after the validation
    // pass, whose failure rows name each invalid value. False with errorText set on failure.
    bool selectPhys(Adapter* adapter, const KeyValueQuery& options, std::vector<uint32_t>* phys, int* code);
    void phyRow(uint32_t phy, bool currentSpeed, json::Object& row) const;
    void counterPass(Adapter* adapter, const std::vector<uint32_t>& phys);
    void failureRow(const char* phyMember, int32_t phy, const std::string& message, int32_t code,
                    const std::string* label = nullptr);

    uint8_t ctrlIndex;
    Adapter* adapter;
    std::string error;
    std::string linkSpeed;
    bool allPhys;
    bool showAll;
    bool invalidPhy;
    bool busyCounter;  // a counter read answered busy
    uint32_t phyCount;
    int32_t currentPhy;
    uint8_t gen2;
    json::Array statusRows;
    json::Array dataRows;
};

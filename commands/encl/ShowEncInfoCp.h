// The enclosure show processor of RAID-family controllers: /cx/ex show (the summary table),
// show all (properties), show status [extended] (SES status) and show phyerrorcounters (the
// expanders' phy error logs over SMP, found by walking the SAS domain).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "commands/common/EnclTable.h"
#include "document/json/Json.h"
#include "firmware/SasConfig.h"

class CmdObject;
class CpController;
class Controller;

// One expander of the topology walk that carries an enclosure services device.
struct EnclExpanderMap {
    uint64_t sasAddress;
    uint16_t enclosureId;  // 255 when the device is not in the drive list
    uint16_t phyCount;
    uint8_t zoningEnabled;
};

class ShowEncInfoCp : public EnclTable {
public:
    ShowEncInfoCp() {}
    ~ShowEncInfoCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static ShowEncInfoCp* createCp(uint16_t typeCode) { return cprow::create<ShowEncInfoCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ShowEncInfoCp>(); }

    // The properties block of one enclosure: 0; -2 after a "Detailed Status" row; -1 after an answer.
    int getEnclObjData(const uint8_t* entry, json::Object& block, RaidManager* rm, CpController* controller);
    static int PrintEnclStatus(const uint8_t* record, json::Object& report);
    static int PrintEnclStatusEx(const uint8_t* record, json::Object& report);
    static int PrintEnclEleStatus(uint32_t statusCode, json::Object& row);

    // The SAS topology walk: fills eMapPtr. 0, the first failing list status, or -1 when a table
    // of the walk is full or a device reports an index outside its node (topologyError says which).
    int getTopology(CpController* controller);
    // The controller ports (at most four distinct ones) whose phys lead to the expander.
    static int populatePortNumber(const VX_SAS_PHY_CONNECTIONS& phys, uint64_t sasAddress, uint8_t sasPortNumber[4]);

    std::vector<EnclExpanderMap> eMapPtr;
    int SASLoopCount = 0;
    std::string topologyError;
    bool showEnclList = false;

private:
    struct Walk;
    int VisitExpander(Walk& w, size_t expander, Controller* controller);
    int GetExpanderNumPhy(Controller* controller, uint64_t sasAddress, uint8_t* zoning);

    int showStatus(uint16_t id, const EnclEntry& e, bool extended, CpController* controller, bool* failed);
    int showPhyErrorCounters(uint16_t id, const EnclEntry& e, RaidManager* rm, CpController* controller,
                             json::Array& counterRows, bool* failed, bool* legend);
    void failRow(uint16_t id, int32_t code, const std::string& text, bool* failed);
};

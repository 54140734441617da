// "/cx show all" of an IT-family adapter: every section of the controller report.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"

class CmdObject;
class CpController;

class ITSwCtAlCp : public VWCliRootCp {
public:
    int process(CpController* cpController, CmdObject* cmd) override;

    int getShowBasic(uint8_t type, uint32_t ctrlId, json::Object& target);
    int getShowVersion(uint8_t type, uint32_t ctrlId, json::Object& target);
    int getShowBus(uint8_t type, uint32_t ctrlId, json::Object& target);
    int getShowPendingImages(uint8_t type, uint32_t ctrlId, json::Object& target);
    int getShowStatus(uint8_t type, uint32_t ctrlId, json::Object& target);
    int getShowSupportedAdpOperations(uint8_t type, uint32_t ctrlId, json::Object& target);
    int getShowHwConfig(uint8_t type, uint32_t ctrlId, json::Object& target);
    int getShowCapabilities(uint8_t type, uint32_t ctrlId, json::Object& target);
    int getShowPolicies(uint8_t type, uint32_t ctrlId, json::Object& target);
    int getShowBoot(uint8_t type, uint32_t ctrlId, json::Object& target);
    int getShowDefaults(uint8_t type, uint32_t ctrlId, json::Object& target);
    // "Enclosure Information" of the response, when there is an enclosure to show.
    int getEncInfoTable(uint8_t type, uint32_t ctrlId, json::Object& response);
    // The drives section; sets drivesReported when it added anything.
    int getShowDrives(CpController* cpController, uint8_t type, uint32_t ctrlId, json::Object& target);

    int getDriverInfo(uint8_t type, uint32_t ctrlId, uint8_t* buffer);
    int getPciInfo(uint8_t type, uint32_t ctrlId, uint8_t* buffer);
    void buildCtrlStatusRow(uint32_t ctrlIndex, int status, const std::string& text, json::Object& row);
    void addPolicyRow(const std::string& policy, const std::string& current, const std::string& byDefault,
                      json::Object& row);

    static ITSwCtAlCp* createCp(uint16_t typeCode) { return cprow::create<ITSwCtAlCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITSwCtAlCp>(); }

    uint8_t drivesReported = 0;
};

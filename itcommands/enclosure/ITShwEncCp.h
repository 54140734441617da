// The enclosure show of an IT-family adapter: /cx/ex show [all], one row per enclosure, and with
// all the enclosure's properties, inquiry strings and SAS addresses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ArrayList.h"
#include "commands/common/ITUtils.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"

class CmdObject;
class CpController;

class ITShwEncCp : public VWCliRootCp {
public:
    // 0; -1 when a named enclosure was not found or there is none; a library status.
    int process(CpController* cpController, CmdObject* cmd) override;

    void buildEnclosureRow(uint8_t type, uint32_t ctrlId, uint32_t entryIndex, json::Object& row);
    // The properties block of show all; left unchanged (the status returned) when the controller
    // or the enclosure device cannot be read.
    int formEnclosureInformation(uint8_t type, uint32_t ctrlId, uint32_t entryIndex, json::Object& block);
    void getEnclInquiryStrings(const uint8_t* pdInfo, uint8_t* text90);
    void buildStatusRow(uint8_t ctrlIndex, uint16_t enclId, int errorCode, const std::string& message,
                        json::Object& row);
    static std::string getEnclLegend();

    static ITShwEncCp* createCp(uint16_t typeCode) { return cprow::create<ITShwEncCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITShwEncCp>(); }

private:
    std::unique_ptr<EnclListEntry[]> enclList;
    uint32_t enclCount = 0;
};

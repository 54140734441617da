// "/cx show" of an IT-family adapter: the controller summary with its drive table, or the
// requested properties.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"

class CmdObject;
class CpController;

// One drive of the table, sorted by enclosure and slot.
struct SortedPdData {
    uint16_t enclId;
    uint16_t slotNumber;
    uint16_t deviceId;
    uint64_t sasAddress;
    uint16_t enclDeviceId;
    uint64_t enclLogicalId;
};

class ITSwCtPrCp : public VWCliRootCp {
public:
    int process(CpController* cpController, CmdObject* cmd) override;

    int getBasicCtrlInfo(uint8_t type, uint32_t ctrlId, json::Object& target);
    // Summary form: adds the drive members to the Response Data object.
    int getPdInfoTable(uint8_t type, uint32_t ctrlId);
    // Boot-drive form: the boot drive's path into bootPath when one matches (found = 1).
    int getPdInfoTable(uint8_t type, uint32_t ctrlId, std::string& bootPath, uint8_t& found);
    // Sorts the entries of a drive list (count entries of 24 bytes from byte 8).
    int createSortedPdData(const uint8_t* list, uint32_t count);
    static const char* getPdLegend();

    int getDriverInfo(uint8_t type, uint32_t ctrlId, uint8_t* buffer);
    int getPciInfo(uint8_t type, uint32_t ctrlId, uint8_t* buffer);
    void buildCtrlStatusRow(uint32_t ctrlIndex, int status, const std::string& text, json::Object& row);
    void buildPropertyRow(uint32_t ctrlIndex, int status, const std::string& name, const std::string& text,
                          json::Object& row);

    static ITSwCtPrCp* createCp(uint16_t typeCode) { return cprow::create<ITSwCtPrCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITSwCtPrCp>(); }

    std::unique_ptr<SortedPdData[]> sortedPdData;

private:
    // The firmware status text of a code, empty when it has none.
    static std::string getfwerrordescription(int code);
    // The drive list and BIOS page 2 shared by both table forms; false when the answer is printed.
    int readListAndBoot(uint8_t type, uint32_t ctrlId, std::unique_ptr<uint8_t[]>& list, uint32_t& count,
                        uint8_t* bios);
    // One drive's row request; stores its enclosure identifier and notes a boot-drive match.
    int requestRow(uint8_t type, uint32_t ctrlId, SortedPdData& d, const uint8_t* bios, json::Object& row,
                   uint8_t& isEnclosure, std::string& bootPath, bool& found);
    uint32_t sortedCount = 0;
};

// The enclosure summary table and what it is made of: the rows of the controller's enclosures,
// their connector (Port#) texts, status and phy-error-counter rows, the legends, and the SES
// pages read from an enclosure services device (configuration, status, element descriptors).
// The enclosure show processor and the controller reports share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dispatch/DriveListCp.h"
#include "document/json/Json.h"

class Adapter;
class CpController;
class PhysicalDevice;
class RaidManager;
struct _VX_PD_INFO;

// One 532-byte entry of the controller's enclosure lists.
struct EnclEntry {
    uint16_t deviceId = 0;
    uint16_t slotCount = 0;
    uint8_t powerSupplies = 0, fans = 0, tempSensors = 0, alarms = 0, sims = 0;
    uint8_t fault = 0, type = 0, position = 0, connector = 0xFF, subtype = 0;
    uint16_t drives = 0;

    static EnclEntry from(const uint8_t* entry);
    // Backplane kind A: type 4 with subtype 1 or 4; kind B: type 2 with subtype 8 or 9.
    bool isKindA() const { return type == 4 && (subtype == 1 || subtype == 4); }
    bool isKindB() const { return type == 2 && (subtype == 8 || subtype == 9); }
};

// SES page 01h as read: page byte n at page[n]; the vendor-specific length of the first enclosure
// descriptor, and the bytes of the page that were read.
struct EnclConfigPage {
    int32_t vendorInfoLength;
    uint32_t bytesRead;
    uint8_t reserved[8];
    uint8_t page[1008];
};
static_assert(sizeof(EnclConfigPage) == 1024, "the configuration record is 1024 bytes");

// One type descriptor header of page 01h.
struct SesTypeHeader {
    uint8_t type;
    uint8_t count;
};

// Offsets in the status records (buffers the caller zeroes).
namespace encl_status {
// EnclStatus: size, then the six counts (slots, power supplies, fans, temperature sensors,
// alarms, SIMs), then 8-byte elements {4 raw bytes, 32-bit status code}.
const size_t kSize = 0;
const size_t kSlots = 4, kPowerSupplies = 8, kFans = 12, kTempSensors = 16, kAlarms = 20, kSims = 24;
const size_t kElements = 28;
// EnclStatusEx: size, 2 reserved bytes, 25 counts for types 01h-19h, elements from byte 132.
const size_t kExCounts = 6;
const size_t kExElements = 132;
const size_t kElementSize = 8;
const size_t kBufferSize = 2048;
}  // namespace encl_status

class EnclTable : public DriveListCp {
public:
    EnclTable() {}
    ~EnclTable() override {}

    // The summary table: one row per entry of the controller's enclosure list (filled first by
    // ExtEnclList::extractEnclosureList). 0, or the first failing code other than -2.
    int getListOfEncls(CpController* controller, json::Array& rows);
    // The row of one enclosure: 0; -2 after a "Detailed Status" row; -1 or a code after an answer.
    int getEnclArrData(const uint8_t* entry, json::Array& rows, RaidManager* rm, CpController* controller);
    // The vendor, product, revision and vendor-specific texts of the INQUIRY data at record byte 4,
    // at offsets 0, 20, 40 and 60 of the 90-byte block.
    static int getInquiryData(const uint8_t* record, char* block);
    static std::string getEnclLegend();
    // The status of the first enclosure drive-info record that could not be read, 0 for none.
    int32_t recordFailure() const { return firstRecordFailure; }

    // Port# texts.
    void getEnclPortText(uint16_t deviceId, uint8_t subtype, uint16_t partnerDeviceId, std::string& out,
                         RaidManager* rm);
    void getConnectorname(uint16_t deviceId, uint8_t subtype, std::string& out, RaidManager* rm);
    void getConnameAndPhyInfo(uint8_t portNumber, uint8_t subtype, std::string& out, RaidManager* rm);
    bool isEnclDeviceInMultiPath(uint16_t deviceId, RaidManager* rm);
    static int joinConnectorNames(const std::string& first, const std::string& second, std::string& out);
    static int firstNumberIn(const std::string& text, int* out);

    static void addEnclStatusRow(uint8_t ctrl, uint16_t enclosureId, int32_t code, const std::string& message,
                                 json::Object& row);
    static void addPhyErrorCounterRow(uint16_t enclosureId, uint32_t phy, uint32_t invalidDword,
                                      uint32_t runningDisparity, uint32_t lossOfDwordSync, uint32_t phyResetProblem,
                                      json::Object& row);
    static void parsePhyErrorLog(const uint8_t* response, uint32_t counters[4]);
    static void trimInquiryField(std::string& text);
    static std::string getPhyErrorCounterLegend();
    static std::string getTemperatureLegend();

    // SES pages.
    int GetEnclosurePages(uint16_t enclDeviceId, uint8_t pageCode, uint16_t length, uint8_t* dest,
                          CpController* controller);
    int FireEnclConfig(uint16_t enclDeviceId, EnclConfigPage& config, CpController* controller);
    // The type descriptor headers within the bytes read; none for a negative vendor length.
    static std::vector<SesTypeHeader> typeHeaders(const EnclConfigPage& config);
    static uint16_t SESEnclGetElemOffset(const EnclConfigPage& config, uint8_t elementType, uint8_t elementIndex);
    int GetEnclStatusFunc(uint16_t enclDeviceId, uint32_t available, uint8_t* record, CpController* controller);
    // `config`, when given, receives the configuration page the read used.
    int GetEnclStatusExFunc(uint16_t enclDeviceId, uint32_t available, uint8_t* record, CpController* controller,
                            EnclConfigPage* config = nullptr);
    int FillEnclStatus(const EnclConfigPage& config, uint8_t* record, const uint8_t* page);
    int FillEnclStatusEx(const EnclConfigPage& config, uint8_t* record, const uint8_t* page);
    // The adapter, the enclosure's own drive object and its partner device id (0xFFFF when it
    // gives none): 0; -1 after answering for an unreadable adapter; -2 after a row naming
    // noDriveText.
    int enclosureDevice(uint16_t deviceId, RaidManager* rm, const char* noDriveText, Adapter** adapter,
                        PhysicalDevice** pd, uint16_t* partner);
    // The enclosure's drive-info record: 0, or -2 after a row with the firmware's text.
    int enclosureRecord(uint16_t deviceId, RaidManager* rm, _VX_PD_INFO* record);

    // The SAS connector names of the element descriptor page, neighbours collapsed, joined by " & ".
    int getEnclosurePortName(uint8_t ctrl, uint16_t enclDeviceId, std::string& out, CpController* controller);
    // The names of page 07h's SAS connector descriptors, walked in type-header order.
    static std::vector<std::string> connectorNames(const EnclConfigPage& config, const uint8_t* page, size_t bytes);

private:
    int32_t firstRecordFailure = 0;
};

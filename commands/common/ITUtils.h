// Helpers through which the IT-family processors, the system overview and the SPDM commands reach
// an IT-family adapter: controller records, configuration pages carried by the page-record DCMD,
// and the platform-security pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/json/Json.h"

class Controller;
struct QxLibCmdParam;
class CpController;

// One enclosure as the enclosure helpers hand it over, from either form of the enclosure list.
struct EnclListEntry {
    uint16_t enclDeviceId;
    uint16_t slotCount;
    uint8_t reserved4;
    uint8_t psCount;
    uint8_t fanCount;
    uint8_t tempSensorCount;
    uint8_t alarmCount;
    uint8_t SIMCount;
    uint8_t fault;  // non-zero: the enclosure reports a fault
    uint8_t enclType;
    uint8_t reserved12;
    uint8_t enclLevel;  // position in the chain
    uint8_t enclConnectorIndex;
    uint8_t enclSubtype;
    uint16_t reserved16;
    uint16_t driveCount;
    uint8_t reserved20[512];
};
static_assert(sizeof(EnclListEntry) == 532, "EnclListEntry is 532 bytes");
static_assert(offsetof(EnclListEntry, driveCount) == 18, "drive count at 18");
static_assert(offsetof(EnclListEntry, psCount) == 5 && offsetof(EnclListEntry, enclSubtype) == 15,
              "enclosure entry fields at their offsets");

// The enclosures of the adapter as a new array of count + 1 entries (the last all zero); with
// removePartner, an enclosure reached over two paths is listed once. 0 or the first failure.
int GetCLIEnclListFunc(uint8_t type, uint32_t ctrlId, std::unique_ptr<EnclListEntry[]>* out, uint32_t* count,
                       uint8_t removePartner);

// The library an adapter is served by and its id there, with its CLI index.
struct ITTarget {
    uint8_t type = 0;
    uint32_t ctrlId = 0;
    uint8_t index = 0;
};

class ITUtils {
public:
    static const uint32_t kCtrlInfoSize = 2464;
    static const uint32_t kCtrlPropSize = 64;
    static const uint32_t kPageRecordHead = 31;
    // An image component's version text (from byte 8 of its 72-byte entry) may run past its
    // 32-byte field into the entry's date and time fields, never past the entry.
    static const uint32_t kComponentVersionRoom = 64;

    static ITTarget targetOf(CpController* cpController);
    static ITTarget targetOf(Controller* controller);

    // Controller records (every call asks the library; the properties once per controller).
    static int getQxCtrlInfo(uint8_t type, uint32_t ctrlId, uint8_t* out);
    static int getQxCtrlProp(uint8_t type, uint32_t ctrlId, uint8_t* out);
    static int getCtrlPciIds(uint8_t type, uint32_t ctrlId, uint8_t* out);
    static int qxResetCtrl(uint8_t type, uint32_t ctrlId);

    // Configuration pages: 0 on success, -1 when a header request fails, the data underrun when a
    // page stays shorter than the fields read from it (asked twice), else the read's status.
    static int GetManufacturingPage0(uint8_t type, uint32_t ctrlId, uint8_t* out76);
    static int GetManufacturingPage5(uint8_t type, uint32_t ctrlId, uint8_t* out32);
    static int getNumPhys(Controller* controller, uint8_t* phys);
    static int getHTBInfo(uint8_t type, uint32_t ctrlId, uint32_t* maxSize, uint32_t* minSize, uint32_t* decSize);
    static int SetHTBInfo(uint8_t type, uint32_t ctrlId, uint16_t maxSize, uint16_t minSize, uint8_t decSize);
    static int GetSasIoUnit1(uint8_t type, uint32_t ctrlId, uint8_t* out32);
    static int GetConfigSasIoUnitPage0(uint8_t type, uint32_t ctrlId, uint8_t* out36);
    // The length in words SAS IO unit page 0's header request (its 67-byte record) gives, asked once
    // more when it gives less than the page's fixed 36 bytes: 0, -1 when the header request fails,
    // or the short status (the read noted) when it stays short.
    static int SasIoUnitPage0Words(uint8_t type, uint32_t ctrlId, uint32_t* words);
    // The same for SAS IO unit page 1 (its 63-byte record), short when it gives less than need
    // bytes, and for SAS phy page 1 of one phy (its 59-byte record), short below its 28 bytes.
    static int SasIoUnitPage1Words(uint8_t type, uint32_t ctrlId, uint32_t need, uint32_t* words);
    static int SasPhyPage1Words(uint8_t type, uint32_t ctrlId, uint8_t phy, uint32_t* words);
    // A new buffer of the whole page (the caller frees it with delete[]); null on failure.
    static int GetPcieIoUnitPage0(uint8_t type, uint32_t ctrlId, uint8_t** page);
    // The whole page through a header request and one read (action 1 current, 6 NVRAM copy):
    // 0, -1 when the header request fails, else the read's status.
    static int readPage(uint8_t type, uint32_t ctrlId, uint8_t pageType, uint8_t extType, uint8_t number,
                        uint8_t readAction, std::vector<uint8_t>* page);
    static int GetBIOSPage2(uint8_t type, uint32_t ctrlId, uint8_t* out112);
    // Writes the 112-byte BIOS page 2 to the controller's NVRAM.
    static int SetBIOSPage2(uint8_t type, uint32_t ctrlId, const uint8_t* page112);
    static int GetIOCPage8(uint8_t type, uint32_t ctrlId, uint8_t* out24);

    // Drive list (6152 bytes: size, count, 24-byte entries from byte 8) and one drive table row.
    static const uint32_t kPdListSize = 6152;
    static const uint32_t kPdInfoSize = 512;
    // 0 with the header and max(count, 1) entries copied; -1 for a null buffer; else the status.
    static int GetPdList(uint8_t type, uint32_t ctrlId, uint8_t* list);
    static int getPdInfo(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t* out512, uint8_t fresh);
    // 128 bytes of INQUIRY (interface 2, 5) or ATA IDENTIFY (3) data.
    static int readInquiryData(uint8_t type, uint32_t ctrlId, uint8_t interfaceCode, uint16_t deviceId, uint8_t* out128,
                               uint8_t lun);
    // Vendor, product, revision and vendor-specific texts of the record's INQUIRY data (20 bytes each).
    static int GetInquiryData(const uint8_t* pdInfo, uint8_t* text90);
    // Serial (20), model (40) and firmware revision (8) of the ATA IDENTIFY data.
    static int getAtaIdentifyStrings(uint8_t type, uint32_t ctrlId, uint8_t interfaceCode, uint16_t deviceId,
                                     uint8_t* out68);
    static int getNVMEIdentify(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t* out4096);
    static int qxGetPdInfo(uint8_t type, uint32_t ctrlId, uint16_t deviceId, json::Object& row, uint8_t* isEnclosure,
                           uint64_t* enclLogicalId);

    // Enclosure lists: the fixed form (kEnclListSize bytes) and the extended form, a new buffer
    // of *size bytes. The drive count adds to *count.
    static const uint32_t kEnclListSize = 4616;
    static const uint32_t kEnclListExtEmpty = 40;
    static int getEnclDriveCount(uint8_t type, uint32_t ctrlId, uint64_t enclDeviceId, uint64_t* count);
    static int GetEnclListFunc(uint8_t type, uint8_t* list, uint32_t ctrlId);
    static int GetEnclListExtended(uint8_t type, std::unique_ptr<uint8_t[]>* out, uint32_t* size, uint32_t ctrlId);
    // The unit serial number (VPD page 0x80) of the enclosure device; -1 when the device does not
    // have the page.
    static int getEnclSerialNum(uint32_t ctrlId, uint8_t type, uint16_t deviceId, std::string* serial);

    // Drive detail report of one device into target; 0, or the status of the controller
    // information, drive information or enclosure list fetch that failed.
    static int qxPdInfoDetail(Controller* controller, json::Object& target, uint16_t deviceId, const std::string& text,
                              uint8_t flag);
    static const char* getPdLegend();
    // The logical unit of the device's first disk unit into *lun.
    static int GetPDLunInfo(uint8_t type, uint32_t ctrlId, uint8_t interfaceCode, uint16_t deviceId, uint8_t* lun);
    // 128 bytes of VPD page 0x83.
    static int getVPDPage83(Controller* controller, uint16_t deviceId, uint8_t* out128, uint8_t lun);
    // The drive's world wide name as text; empty when it has none.
    static int getWWN(Controller* controller, const uint8_t* pdInfo, std::string* out, uint8_t lun);
    // The printable unit serial number (VPD page 0x80); "N/A" for an answer of another page,
    // empty when the request failed.
    static int qxReadUnitSerialPage(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t lun, std::string* out);

    // Connector names of a drive's paths, from the emulated connector, phy and lane tables.
    static const uint32_t kConnectorsSize = 168;
    static const uint32_t kPhyConnectionsSize = 392;
    static const uint32_t kLaneConnectionsSize = 392;
    static int getConnectors(uint8_t type, uint32_t ctrlId, std::unique_ptr<uint8_t[]>* table);
    static int getSASPhyConnections(uint8_t type, uint32_t ctrlId, std::unique_ptr<uint8_t[]>* table);
    static int getPCIELaneConnections(uint8_t type, uint32_t ctrlId, std::unique_ptr<uint8_t[]>* table);
    static int getConnectorCount(uint8_t type, uint32_t ctrlId, uint32_t* count);
    static int getConnectorNameStr(uint8_t type, uint32_t ctrlId, uint8_t index, std::string* name);
    static uint32_t getNVMeMaxWidth(uint8_t code);
    static int splitConnectorName(const std::string& name, int* number);
    static int sortConnectorName(const std::string& name1, const std::string& name2, std::string* out);
    static int getConnectorName(uint8_t type, uint32_t ctrlId, const uint8_t* ctrlInfo, const uint8_t* pdInfo,
                                uint8_t port, std::string* path, uint8_t omitWidth);
    static int getPDConnectorName(Controller* controller, const uint8_t* ctrlInfo, const uint8_t* pdInfo,
                                  std::string* out);

    // A zeroed SCSI pass-through block: its 64-byte header and a data area of dataLength bytes.
    static std::unique_ptr<uint8_t[]> passThruBlock(uint16_t deviceId, uint8_t byte2, uint8_t lun, uint8_t direction,
                                                    uint16_t timeout, const uint8_t* cdb, uint8_t cdbLength,
                                                    uint32_t dataLength);

    // Platform security.
    static bool isPlatformSecSupported(uint8_t type, uint32_t ctrlId);
    static int GetMfgExtPage49(uint8_t type, uint32_t ctrlId, uint8_t* out16);
    static int GetMfgExtPage50(uint8_t type, uint32_t ctrlId, uint8_t* out176);
    static int GetMfgExtPage51(uint8_t type, uint32_t ctrlId, uint8_t* out32);
    static int GetMfgExtPage52(uint8_t type, uint32_t ctrlId, uint8_t* out20);
    static int getSecurityPage0(uint8_t type, uint32_t ctrlId, uint8_t slotGroup, uint8_t slot, uint8_t* out4264);
    // Certificate slots: the library's status, unchanged (the records as the SPDM commands fill them).
    static int setInvalidateSlot(uint8_t type, uint32_t ctrlId, const uint8_t* request8);
    static int exportCSR(uint8_t type, uint32_t ctrlId, uint8_t* record1312);
    static int importCSR(uint8_t type, uint32_t ctrlId, uint8_t* record4104);
    static int getSecureBootDetails(uint8_t type, uint32_t ctrlId, json::Object& details);
    static int getPlatformSecurityDetails(uint8_t type, uint32_t ctrlId, json::Object& details);
    // "SPDM" / "CERBERUS" with the versions of page 52, from the two pages as read.
    static void securityProtocolText(const uint8_t* page49, const uint8_t* page52, bool page52Read, char* text,
                                     uint32_t size);

    // Sends one library packet to the provider of the type; -1 without a provider.
    static int send(uint8_t type, uint8_t cmdType, uint8_t cmd, uint32_t ctrlId, void* data, uint32_t size,
                    uint8_t param0 = 0, uint8_t param1 = 0);
    // Sends a read to a device through the library's pass-through (command 6.cmd, its block filled
    // in place), asked once more when it fails or comes back short; -1 without a provider.
    static int sendDeviceRead(uint8_t type, uint8_t cmd, uint32_t ctrlId, void* block, uint32_t size);
    // Sends the caller's packet, whose fields the library may answer in; -1 without a provider.
    static int sendPacket(uint8_t type, QxLibCmdParam* packet);
    // One page-record DCMD (opcode, direction) for a record of the given size.
    static int sendPageRecord(uint8_t type, uint32_t ctrlId, uint32_t opcode, uint8_t direction, uint8_t* record,
                              uint32_t size, uint8_t param0);
    // "the manufacturing page 5 read of controller N failed with status S" for the last page
    // record sent (or a page a helper found shorter than its fields) when it failed, "... write
    // ..." where its write failed; empty when it passed.
    static std::string failedPageRead(unsigned ctrlIndex);
    // Whether that read came back short (the data underrun).
    static bool pageReadShort();
    // Whether that page record failed at its write, sent to the adapter, rather than at a read.
    static bool pageWriteFailed();
    // The status a show whose page read failed ends with: the read's own, but -1 (exit 255) for a
    // header request that failed, which gives no page (QX_ERR_INVALID_CONFIG_PAGE).
    static int unreadPageStatus(int status);
};

// Orders drive entries by enclosure id, then slot, keeping the list order among equal keys
// (two passes of adjacent swaps). T has enclId and slotNumber.
template <typename T>
void sortByEnclosureAndSlot(T* d, uint32_t count) {
    for (uint32_t r = 0; r + 1 < count; ++r)
        for (uint32_t j = 0; j + 1 < count - r; ++j)
            if (d[j].enclId > d[j + 1].enclId) std::swap(d[j], d[j + 1]);
    for (uint32_t r = 0; r + 1 < count; ++r)
        for (uint32_t j = 0; j + 1 < count - r; ++j)
            if (d[j].enclId == d[j + 1].enclId && d[j].slotNumber > d[j + 1].slotNumber) std::swap(d[j], d[j + 1]);
}

// The block count of a size field of the drive record, which holds the last block address (0
// stays 0: no size read).
uint64_t itBlockCount(const uint8_t* record, uint32_t offset);

// Kilobytes of a drive of the given block count and block size (0 stands for 512), and the
// sector size text ("512B", "4 KB", or the bytes of a size that is no multiple of 1024).
uint64_t itDriveSizeKB(uint64_t blocks, uint16_t blockSize);
std::string itSectorSizeText(uint16_t blockSize);

// A drive's path: "/c%d/e%d/s%d", or "/c%d/s%d" outside an enclosure (enclosure id 0xFFFF).
std::string itDrivePath(uint8_t ctrlIndex, uint16_t enclId, uint8_t slot);

// The text of a drive speed code; "Unknown" for a code without one.
const char* itSpeedText(uint8_t code);

// Append the names of the set bits to text (size bytes, NUL-terminated).
// Trailing white space removed; a text of white space only becomes one blank.
void trimTrailingSpaces(std::string& text);
// The value of c among the first n hexadecimal digits (either case), or 255.
uint8_t hexDigitValue(char c, uint32_t n);
// Up to 16 hexadecimal digits, an optional 0x prefix: 1 on success, 0 otherwise.
int parseHexString(const char* text, uint32_t* low, uint32_t* high);
bool isAlnumChar(char c);
bool isAlnumString(const char* text);

// The message of a firmware, controller-reply or library status; "Invalid data" for one without.
std::string retrieveQXErrorString(int status);

void getBaseAlgorithmNames(uint32_t mask, char* text, size_t size);
void getHashAlgorithmNames(uint32_t mask, char* text, size_t size);
void getMeasurementAlgorithmNames(uint8_t mask, char* text, size_t size);

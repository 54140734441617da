// Helpers through which the IT-family processors reach an adapter: controller records,
// configuration pages carried by the page-record DCMD, and the platform-security pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output/json/Json.h"

class Controller;
struct QxLibCmdParam;
class CpController;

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

    static ITTarget targetOf(CpController* cpController);

    // Controller records (every call asks the library; the properties once per controller).
    static int getQxCtrlInfo(uint8_t type, uint32_t ctrlId, uint8_t* out);
    static int getQxCtrlProp(uint8_t type, uint32_t ctrlId, uint8_t* out);
    static int getCtrlPciIds(uint8_t type, uint32_t ctrlId, uint8_t* out);
    static int qxResetCtrl(uint8_t type, uint32_t ctrlId);

    // Configuration pages: 0 on success, -1 when a header request fails, else the read's status.
    static int GetManufacturingPage0(uint8_t type, uint32_t ctrlId, uint8_t* out76);
    static int GetManufacturingPage5(uint8_t type, uint32_t ctrlId, uint8_t* out32);
    static int getNumPhys(Controller* controller, uint8_t* phys);
    static int getHTBInfo(uint8_t type, uint32_t ctrlId, uint32_t* maxSize, uint32_t* minSize, uint32_t* decSize);
    static int SetHTBInfo(uint8_t type, uint32_t ctrlId, uint16_t maxSize, uint16_t minSize, uint8_t decSize);
    static int GetSasIoUnit1(uint8_t type, uint32_t ctrlId, uint8_t* out32);
    static int GetConfigSasIoUnitPage0(uint8_t type, uint32_t ctrlId, uint8_t* out36);
    // A new buffer of the whole page (the caller frees it with delete[]); null on failure.
    static int GetPcieIoUnitPage0(uint8_t type, uint32_t ctrlId, uint8_t** page);
    // The whole page through a header request and one read (action 1 current, 6 NVRAM copy):
    // 0, -1 when the header request fails, else the read's status.
    static int readPage(uint8_t type, uint32_t ctrlId, uint8_t pageType, uint8_t extType, uint8_t number,
                        uint8_t readAction, std::vector<uint8_t>* page);
    static int GetBIOSPage2(uint8_t type, uint32_t ctrlId, uint8_t* out112);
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
    // Sends the caller's packet, whose fields the library may answer in; -1 without a provider.
    static int sendPacket(uint8_t type, QxLibCmdParam* packet);
    // One page-record DCMD (opcode, direction) for a record of the given size.
    static int sendPageRecord(uint8_t type, uint32_t ctrlId, uint32_t opcode, uint8_t direction, uint8_t* record,
                              uint32_t size, uint8_t param0);
};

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

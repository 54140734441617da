// "/cx set" of the manufacturing properties of an IT-family adapter: assembly and tracer numbers,
// SBR, the phys' SAS addresses and the host trace buffer sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"
#include "document/json/Json.h"

class CmdObject;
class CpController;

class ITStCtPrCp : public VWCliRootCp {
public:
    // 0 when the property was written; -1 or a library status otherwise.
    int process(CpController* cpController, CmdObject* cmd) override;

    // Assembly or tracer number into manufacturing page 0: 0 or -1.
    int SetManufacturingPage0(CpController* cpController, CmdObject* cmd, uint32_t libCtrlId);
    // Manufacturing page 2 back to its stored copy; updated says whether it was written.
    int SetSbr(CpController* cpController, CmdObject* cmd, uint32_t libCtrlId, uint8_t* updated);
    static int ComparePageData(const uint8_t* first, const uint8_t* second, uint32_t count);
    // The SAS addresses of all phys into manufacturing page 5, then a controller reset.
    int SetManufacturingPage5(CpController* cpController, CmdObject* cmd);
    std::string getSASaddress(CpController* cpController, CmdObject* cmd);
    // Up to 16 hexadecimal digits into two words: 1 on success, 0 when refused.
    static int ConvertHex(const char* text, uint32_t* low, uint32_t* high);
    void buildPropertyRow(uint8_t ctrlNumber, int status, const std::string& name, const std::string& text,
                          json::Object& row);

    // Whether a page request's status is the library's data underrun: the page came back short.
    static bool cameBackShort(int status);
    // What came back short for a request of the action (0 the page's header, 1 its current copy, 6
    // its NVRAM copy) on manufacturing page `number`: nothing was written.
    static std::string shortPageText(int number, uint8_t action);

    static ITStCtPrCp* createCp(uint16_t typeCode) { return cprow::create<ITStCtPrCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITStCtPrCp>(); }

private:
    int setSasAddress(CpController* cpController, CmdObject* cmd, uint32_t libCtrlId);
    int setHostTraceBuffer(CmdObject* cmd, uint8_t type, uint32_t libCtrlId, json::Array* failures,
                           std::string* description, bool* failed);

    // One request of the action on a manufacturing page, for the length in words; a fresh record
    // of that length for requestPage. A page that came back short is noted in shortPage, with the
    // action of the request in shortAction.
    int sendPage(uint8_t type, uint32_t ctrlId, uint8_t action, uint8_t number, uint32_t words,
                 std::vector<uint8_t>* record);
    int requestPage(uint8_t type, uint32_t ctrlId, uint8_t action, uint8_t number, uint32_t words,
                    std::vector<uint8_t>* record);
    // A read of the length a header request gave; a page that is longer by its own header is short.
    int readSized(uint8_t type, uint32_t ctrlId, uint8_t action, uint8_t number, uint32_t words,
                  std::vector<uint8_t>* record);
    int writePage(uint8_t type, uint32_t ctrlId, uint8_t number, uint32_t words, std::vector<uint8_t>* record);
    // The page length in words that a header request reported.
    int pageWords(uint8_t type, uint32_t ctrlId, uint8_t number, uint32_t* words);
    // The failure row of a property; a page that came back short says so in the description, and
    // a page read that failed is named there.
    int failProperty(uint32_t libCtrlId, int status, const std::string& name, const char* message);

    int shortPage = -1;
    uint8_t shortAction = 0;
    uint8_t hiLowForm = 0;
    uint8_t deviceNameForm = 0;
    uint8_t portForm = 0;
};

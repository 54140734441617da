// The vital product data of an IT-family adapter (manufacturing page 1): show, and programming
// from a description file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class ITStVpdCp : public VWCliRootCp {
public:
    static const uint32_t kRecordSize = 1024;
    static const uint32_t kPageCopySize = 260;
    static const uint32_t kVpdAreaSize = 256;
    static const size_t kTokenMax = 99;

    int process(CpController* cpController, CmdObject* cmd) override;

    // Builds the image from a description file's text.
    bool parseVpd(const std::string& text, std::vector<uint8_t>& image);
    bool GetIDStringInfo();
    bool GetVPDTagInfo();
    bool LoadVPDKeywordInfo();
    bool GetVPDString();
    void ClearOutNonStrings();
    void CopyVPDString();
    static uint8_t calcVPDChecksum(const uint8_t* bytes, size_t length);
    // Prints the VPD of a page copy; whether its end tag was found.
    bool PrintVPD(const uint8_t* page);
    void VpdParseResTag(uint32_t length, const uint8_t* fields);

    static ITStVpdCp* createCp(uint16_t typeCode) { return cprow::create<ITStVpdCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITStVpdCp>(); }

private:
    // Appends bytes; false once the image would pass the VPD area.
    bool append(const uint8_t* bytes, size_t length);
    bool tokenIs(const char* keyword) const;
    // The token's number (hexadecimal after its first two characters); false when unreadable.
    bool tokenNumber(uint32_t* value) const;

    std::string token;
    std::vector<uint8_t> built;
    bool overflow = false;
    const std::string* text = nullptr;
    size_t position = 0;
    uint32_t keywordLength = 0;
};

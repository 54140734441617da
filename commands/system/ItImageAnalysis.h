// IT adapter image analysis: firmware and signed images, NVDATA, complete flash layouts and
// the option ROM versions of their BIOS region. Every read is bounded by the image.
#pragma once

#include <cstdint>
#include <string>

#include "document/json/Json.h"

struct OpromRecord {
    uint32_t codeType;
    bool present;
    std::string name;
    std::string version;
};

class ItImageAnalysis {
public:
    ItImageAnalysis(const uint8_t* image, uint64_t size);

    static bool isSignedImage(const uint8_t* image, uint64_t size);
    // 0 when the header signature is acceptable; singleBootHeader: the scan found exactly one
    // component header and its code is "BOOT".
    static int CheckSignatureFields(const uint8_t* image, uint64_t size, bool singleBootHeader);
    // 3 signed boot block, 2 signed application, 1 or 0 current header, -1 other, -3 small limit.
    static int classifyImageBuffer(const uint8_t* image, uint64_t size, uint32_t limit);

    bool isITFirmware(uint32_t headerCount);
    // 0 and version and ids filled when an NVDATA image is found, else -1.
    int checkITNVDATASignature(uint64_t regionOffset, uint32_t* version, uint16_t ids[4]);
    bool isCompleteFlashImage(bool* layoutPresent, bool stopAtFirst);

    // Runs the analysis: 0 with description and data filled, or -1 with description the failure.
    // result is 0, or -1 when an image that is not a complete flash image has no NVDATA.
    int readITImageContents(bool singleBootHeader, std::string* description, json::Object* data, int* result);

    bool hasNvdata() const { return hasNvdata_; }
    bool isFlashImage() const { return isFlashImage_; }
    const OpromRecord* opromRecords() const { return oproms_; }

private:
    bool u8(uint64_t off, uint8_t* v) const;
    bool u16(uint64_t off, uint16_t* v) const;
    bool u32(uint64_t off, uint32_t* v) const;
    bool passesCurrent(uint64_t off) const;
    bool startsLegacy(uint64_t off) const;
    bool findLayout(uint64_t* layoutData);
    bool walkLayouts(uint64_t layoutData);
    std::string versionText(uint64_t off) const;
    void readFWVersionFromFlash(uint64_t regionOffset);
    void setNvdata(uint32_t version, const uint16_t ids[4]);
    void readNVDATAVersionFromFlash(uint64_t regionOffset);
    void readBIOSVersionFromFlash(uint64_t regionOffset, uint64_t regionSize);
    uint32_t fcodeVersion(uint64_t start, uint64_t length) const;

    const uint8_t* image_;
    uint64_t size_;
    bool signed_;
    bool bootBlockVerified_ = false;
    bool fwVerified_ = false;
    bool isValidFWChecksum_ = true;
    bool hasNvdata_ = false;
    bool isITFirmwareImage_ = false;
    bool isFlashImage_ = false;
    std::string fwVersionText_;
    std::string packageVersionText_;
    std::string nvdataVersionText_;
    std::string pnpIdText_;
    OpromRecord oproms_[3];
};

// The gas-gauge image flash: /cx download file=<image> fwtype=2 flashes the battery or backup
// module's gauge and writes the VPD data the image carries.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "commands/bbu/ImageHandler.h"
#include "dispatch/VWCliRootCp.h"

class CmdObject;
class CpController;

class CtGGFlashCp : public VWCliRootCp {
public:
    CtGGFlashCp() {}
    ~CtGGFlashCp() override {}

    // 0 on success, -1 for a refusal, else the failing firmware command's status.
    int process(CpController* controller, CmdObject* cmd) override;

    static CtGGFlashCp* createCp(uint16_t typeCode) { return cprow::create<CtGGFlashCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<CtGGFlashCp>(); }

    // Splits an 8-character module version text at its first '.', '-' or '_': the module
    // name, and at most 2 characters of version.
    static void extractModuleVersion(const char* text, std::string* module, std::string* version);

private:
    int getGGDesign(CpController* controller);
    int updateGGvpd(const uint8_t* data, uint32_t length, CpController* controller);
    void addFlashRow(const std::string& status, int errorCode, const std::string& imageVersion,
                     const std::string& moduleVersion);

    ImageHandler imageHandler;
    std::string imageName;
    std::string designModuleText;
    std::string designModule;
    std::string designVersion;
    std::string imageModuleText;
    std::string imageModule;
    std::string imageVersion;
    json::Array rows;
};

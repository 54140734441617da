// /cx show|export|import|set|get security spdm slotgroup=x slot=y ...: the certificate-chain slots
// a controller uses for SPDM device authentication.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class Adapter;
class CmdObject;
class CpController;
class SpdmAccess;

class SpdmSecurityCp : public VWCliRootCp {
public:
    SpdmSecurityCp();
    ~SpdmSecurityCp() override;
    static SpdmSecurityCp* createCp(uint16_t typeCode) { return cprow::create<SpdmSecurityCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<SpdmSecurityCp>(); }

    int process(CpController* controller, CmdObject* cmd) override;
    int getBasicSecurityInfo(CpController* controller, CmdObject* cmd);
    int handleShowSlotStaus(CpController* controller);
    int handleExportCSR(CpController* controller);
    int handleImportCSR(CpController* controller);
    int handleInvalidateSlot(CpController* controller);
    int handleGetCSR(CpController* controller);
    int validateAndReadSubject();
    // The answer to a refused file: its own text for one too large, the reason for an empty one,
    // else other; -1.
    int refuseFile(const std::string& name, int why, const char* tooLarge, const char* other);

    // Ends the text at a line end after its first character, then drops leading and trailing
    // white space.
    static void trim(std::string& text);

    static const size_t kPage50Size = 176;
    static const size_t kSecurityPage0Size = 4264;

private:
    int32_t page0Status = 0;
    uint16_t verb = 0;
    uint8_t slotGroup = 0;
    uint8_t slot = 0;
    std::string fileName, subjectFileName, subject, operationText;
    bool seal = false, invalidate = false, force = false;
    std::unique_ptr<SpdmAccess> access;
    uint8_t page50[kPage50Size];
    uint8_t securityPage0[kSecurityPage0Size];
};

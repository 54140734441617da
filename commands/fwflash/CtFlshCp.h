// The controller firmware flash: /cx download file=<image> checks the image against the
// controller and moves it into flash through the firmware's flash transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "dispatch/VWCliRootCp.h"

class Adapter;
class CmdObject;
class CpController;
class FileHandle;

class CtFlshCp : public VWCliRootCp {
public:
    CtFlshCp() : fwType(0) {}
    ~CtFlshCp() override {}

    // 0 on success, -1 for the processor's own refusals, 17 for an image of the wrong size,
    // else the failing firmware command's status.
    int process(CpController* controller, CmdObject* cmd) override;

    static CtFlshCp* createCp(uint16_t typeCode) { return cprow::create<CtFlshCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<CtFlshCp>(); }

    // One DCMD with mailbox words w0, 0, 0; length 0 is the opcode's own.
    static int32_t SendFlashCmd(uint32_t opcode, uint32_t w0, void* data, CpController* controller, uint32_t length);
    // Negative when a is older than b, 0 when equal, positive when newer; fields are numbers.
    static int16_t CompareVersion(const char* a, const char* b);

    // The component headers of the image in file order; 1 when refused or none found, else 0.
    int findFlashHdrList(FileHandle* file, int64_t fileLength);
    const std::vector<std::vector<uint8_t>>& headers() const { return flashHdrList; }

    uint8_t getFwType() const { return fwType; }

private:
    // The version test's outcome.
    struct VersionReport {
        std::string current;
        std::string next;
        bool packageCompared = false;
        bool firmwareCompared = false;
        bool old = false;
    };
    // The checkword and version tests; 0 to go on, else the status already reported.
    int checkImage(CpController* controller, Adapter* adapter, const uint8_t* info, uint32_t oem, bool noSigChk,
                   bool noVerChk, bool force, VersionReport* report);
    // The open, download and flash; the status reported.
    int flash(CpController* controller, FileHandle* file, int64_t fileLength, bool resetNow, bool force,
              bool forceClose, const VersionReport& report, bool noVerChk);

    std::vector<std::vector<uint8_t>> flashHdrList;
    uint8_t fwType;
};

// The VPD processor: /cx get vpd file=<name> [region=0|1].
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "dispatch/DriveListCp.h"

class CmdObject;
class CpController;

class GetVPDCp : public DriveListCp {
public:
    enum : uint32_t { kVpdSize = 256, kReportSize = 3000 };
    // What decodeVpd asks of the caller.
    enum Decoded { kWriteReport = 0, kWriteRaw = 1, kWriteNothing = 2 };

    GetVPDCp() {}
    ~GetVPDCp() override {}

    int process(CpController* controller, CmdObject* cmd) override;

    static GetVPDCp* createCp(uint16_t typeCode) { return cprow::create<GetVPDCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<GetVPDCp>(); }

    // Decodes the 256 VPD bytes of the region into the report text (at most 2,999 characters).
    Decoded decodeVpd(const uint8_t* vpd, uint8_t region);
    const std::string& reportText() const { return report; }

private:
    // The answer to a file that cannot be written: its name and the reason, -1.
    int refuseFile(const std::string& path, int why);
    void put(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void putHead(uint8_t region);
    // The fields of one large resource of region 1, its bytes [begin, end).
    void formatVpdFields(const uint8_t* vpd, uint32_t begin, uint32_t end);

    std::string report;
};

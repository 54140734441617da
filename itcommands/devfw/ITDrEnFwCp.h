// Microcode download to the drives and the enclosure expanders behind an IT-family adapter:
// WRITE BUFFER (modes 5, 7, E, F) or, for SATA drives, ATA DOWNLOAD MICROCODE, sent through the
// library's SCSI pass-through after the library has readied the adapter for the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "itcommands/common/ITDriveListCp.h"

class CmdObject;
class CpController;
class FileHandle;

class ITDrEnFwCp : public ITDriveListCp {
public:
    static const uint32_t kSegment = 0x8000;
    static const uint32_t kContextSize = 1032;
    static const uint32_t kPathSize = 500;
    // Offsets and lengths of WRITE BUFFER are 24-bit: images of 16 MiB or more are refused.
    static const long kMaxImage = 16L << 20;

    int process(CpController* cpController, CmdObject* cmd) override;

    // Reads the file size into the context and readies the adapter for the device: 0, -2 when the
    // file cannot be opened or measured, -3 when it is too large, or the library status.
    int PrepareForPDFirmwareDownload(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t mode, uint8_t* context,
                                     const char* path);
    // Modes 7 (segments) and 5 (one transfer); -1 when the file cannot be opened.
    int DoPDFirmwareDownload(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t mode, uint8_t interfaceType,
                             const uint8_t* context, const char* path);
    int DoPDFirmwareDownloadMode5(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t interfaceType,
                                  FileHandle* file, uint32_t size);
    int DoPDFirmwareDownloadMode7(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t interfaceType,
                                  const uint8_t* context, FileHandle* file, uint32_t offset, uint32_t length);
    int ModeEPdFwdownLoad(uint8_t type, uint32_t ctrlId, uint16_t deviceId, const uint8_t* context, const char* path);
    int ModeFPdFwdownLoad(uint8_t type, uint32_t ctrlId, uint16_t deviceId);
    // Sends one SCSI pass-through request: the library status, else the SCSI status.
    int IssueSCSIPassthroughCmd(uint8_t type, uint32_t ctrlId, uint16_t deviceId, std::vector<uint8_t>& request);

    // The name of a SCSI status.
    static std::string scsiStatusName(uint8_t status);

    static ITDrEnFwCp* createCp(uint16_t typeCode) { return cprow::create<ITDrEnFwCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITDrEnFwCp>(); }

private:
    int downloadDrives(CpController* cpController, CmdObject* cmd, uint8_t type, uint32_t ctrlId);
    int downloadEnclosures(CmdObject* cmd, uint8_t type, uint32_t ctrlId);

    uint8_t bufferId = 0;
    bool forceActivate = false;
    bool modeGiven = false;
    uint8_t mode = 7;
    uint8_t ctrlIndex = 0;
    std::string path;
};

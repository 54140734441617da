// Drive and enclosure microcode download: /cx[/ex]/sx download src=... [mode=5|7|E|F] [parallel],
// /cx/ex download src=... for enclosures and expanders, and /cx[/ex]/sx download status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ArrayList.h"
#include "commands/drive/DriveCp.h"

class CmdObject;
class CpController;
class PhysicalDevice;
struct VX_PD_FW_DOWNLOAD_PARAMS;

class DrvOrEncFWDwnldCp : public DriveCp {
public:
    DrvOrEncFWDwnldCp();
    ~DrvOrEncFWDwnldCp() override {}

    // The printed overall status (0 to 255), or -1 (or the drive-list step's answer) for the
    // refusals before any device was handled.
    int process(CpController* controller, CmdObject* cmd) override;

    static DrvOrEncFWDwnldCp* createCp(uint16_t typeCode) { return cprow::create<DrvOrEncFWDwnldCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<DrvOrEncFWDwnldCp>(); }

    // The image file's bytes, read once when the command starts.
    using Image = std::vector<uint8_t>;

    // Every helper below answers 0, a firmware or library status, or -1; text receives the
    // message of a failure.

    // Announces the image to the firmware for one device, retrying while it answers busy (50).
    int prepareForDownload(CpController* controller, uint16_t deviceId, const Image& image, uint8_t mode,
                           bool forceActivate, std::string* text);
    // The parallel form: one prepare naming the drives of the record's map.
    int prepareForParallelDownload(CpController* controller, VX_PD_FW_DOWNLOAD_PARAMS* record, bool force,
                                   std::string* text);
    int checkControllerReady(CpController* controller);
    // The image in 32,768-byte pieces with offsets (mode 7, or 0x0E plus a closing activate with
    // deferActivation on a SCSI device; ATA DOWNLOAD MICROCODE with offsets on SATA drives).
    int Mode7PdFwDownload(CpController* controller, uint16_t deviceId, const Image& image, uint8_t interface,
                          bool sataBridge, bool deferActivation, std::string* text);
    // The whole image, padded to 512 bytes, in one command.
    int Mode5PdFwDownload(CpController* controller, uint16_t deviceId, const Image& image, uint8_t interface,
                          std::string* text);
    // The image in pieces with activation deferred; SCSI devices only.
    int ModeEPdFwDownload(CpController* controller, uint16_t deviceId, const Image& image, uint8_t interface,
                          std::string* text);
    // Activates deferred microcode.
    int ModeFPdFwdownLoad(CpController* controller, uint16_t deviceId, uint8_t interface, std::string* text);
    // The firmware's drive offline mode for deferred microcode, on or off.
    int sendEnableOfflineCmd(CpController* controller, bool enable);
    // Waits delaySeconds, then a standard INQUIRY to the device.
    int sendInquiryCommand(CpController* controller, uint16_t deviceId, int delaySeconds);
    // One SCSI command to a physical device; ids above the 8-bit target id are refused.
    int IssueSCSIPassthroughCmd(CpController* controller, uint16_t deviceId, uint8_t direction, uint8_t cdbLength,
                                const uint8_t* cdb, uint32_t dataLength, void* buffer, void* sense, uint8_t senseLength,
                                std::string* text);
    // The number of download commands a prepare announces for an image of size bytes; 0.
    static int getImageCmdCount(uint32_t size, uint32_t* count, uint8_t mode, bool forceActivate);
    // The drives' results of a parallel update as a table in the response; 0, the status
    // command's failure, or -1 after a message of its own.
    int DisplayFWDwnloadStatus(CpController* controller, ArrayList<PhysicalDevice*>* drives);

private:
    // One device's entry of the parallel status.
    struct DownloadStatus {
        uint16_t deviceId;
        uint8_t status;
    };
    // The state of one command.
    struct Run {
        CpController* controller = nullptr;
        uint8_t ctrl = 0;
        std::string path;
        Image image;
        bool imageTooLarge = false;  // larger than any device takes: not read
        bool sizeNoted = false;      // standard error has named the image too large
        int delay = 15;
        uint8_t mode = 7;
        bool defaultMode = true;  // no MODE given: a failed mode 7 falls back to mode 5
        bool modeE = false;
        bool modeF = false;
        bool activateNow = false;
        bool forceActivate = false;
        bool force = false;
        uint8_t overall = 0;  // the printed result
    };
    // One device's result: its code, the overall status it leaves and its row message.
    struct Outcome {
        int code = 0;
        uint8_t status = 0;
        std::string message;
    };

    void driveLoop(Run& run, ArrayList<PhysicalDevice*>* drives);
    Outcome downloadDrive(Run& run, uint16_t deviceId, uint8_t interface);
    // Modes E and F of one drive, bracketed by the offline mode.
    Outcome deferredDrive(Run& run, uint16_t deviceId, uint8_t interface);
    void enclosureLoop(Run& run, CmdObject* cmd);
    Outcome downloadEnclosure(Run& run, uint16_t deviceId);
    int parallelDownload(Run& run, ArrayList<PhysicalDevice*>* drives);
    // The message of a failed download: its text, else the firmware's.
    std::string downloadMessage(int code, const std::string& text);
    // The allowed check of a drive, asked up to ten times 30 seconds apart; true when allowed.
    bool downloadAllowed(PhysicalDevice* pd);
    // The pieces of the image from its start; modeByte 0x07 or 0x0E on SCSI devices.
    int sendChunks(CpController* controller, uint16_t deviceId, const Image& image, uint8_t interface, uint8_t modeByte,
                   std::string* text);
    // Null when the image fits the device's transfer commands, else the refusal (the first one
    // of a command also named on standard error).
    static const char* imageRefusalOf(Run& run, uint8_t interface);

    uint8_t statusCommand;
    uint8_t bufferId;
    std::vector<DownloadStatus> downloadStatusList;
};

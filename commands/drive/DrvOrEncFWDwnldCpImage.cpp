// The microcode transfer of one device: the prepare command, the WRITE BUFFER and ATA DOWNLOAD
// MICROCODE forms of modes 5, 7, E and F, the offline mode and the INQUIRY after an activation.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "access/Controller.h"
#include "access/DcdbMfiDpParams.h"
#include "access/SystemVmware.h"
#include "commands/drive/DrvOrEncFWDwnldCp.h"
#include "commands/drive/DrvOrEncFWDwnldTexts.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/PdFwDownload.h"
#include "log/DebugLog.h"
#include "output/CtMessage.h"

namespace {

const uint32_t kChunk = 32768;
const uint32_t kBlock = 512;
const uint8_t kFramePdScsi = 4;
const uint8_t kDirNone = 0, kDirToDevice = 1, kDirFromDevice = 2;
const uint8_t kSenseLength = 32;
const uint32_t kInquiryLength = 256;
const uint32_t kCtrlInfoSize = 2464;
const int kPrepareAttempts = 11;
const unsigned kBusyWaitSeconds = 30;
const int32_t kStatBusy = 50;
const uint32_t kMsgNoMfi = 0x36016;
const uint32_t kMsgOpFailed = 0x36017;

uint32_t roundToBlock(uint32_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

void put24(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 16);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v);
}

// ATA PASS-THROUGH (12), PIO data-out with the transfer length in the sector count, carrying
// DOWNLOAD MICROCODE; the CDB's length.
uint8_t ataMicrocodeCdb(uint8_t subcommand, uint8_t count, uint8_t lbaLow, uint16_t lbaMidHigh, uint8_t* cdb) {
    const uint8_t ata[12] = {kAtaPassThrough12,
                             0x0A,
                             0x06,
                             subcommand,
                             count,
                             lbaLow,
                             static_cast<uint8_t>(lbaMidHigh),
                             static_cast<uint8_t>(lbaMidHigh >> 8),
                             0xA0,
                             kAtaDownloadMicrocode,
                             0x00,
                             0x00};
    std::memcpy(cdb, ata, sizeof(ata));
    return sizeof(ata);
}

// An image the device's transfer commands cannot carry: true with the refusal in text.
bool refusedForSize(const DrvOrEncFWDwnldCp::Image& image, uint8_t interface, std::string* text) {
    const char* refusal = drvfw::imageRefusal(static_cast<uint32_t>(image.size()), interface);
    if (refusal != nullptr) *text = refusal;
    return refusal != nullptr;
}

}  // namespace

int DrvOrEncFWDwnldCp::getImageCmdCount(uint32_t size, uint32_t* count, uint8_t mode, bool forceActivate) {
    const uint32_t chunks = size / kChunk + (size % kChunk != 0 ? 1 : 0);
    *count = mode == 7 ? chunks + (forceActivate ? 1 : 0) : 1;
    return 0;
}

int DrvOrEncFWDwnldCp::prepareForDownload(CpController* controller, uint16_t deviceId, const Image& image, uint8_t mode,
                                          bool forceActivate, std::string* text) {
    debugLog(3, "Entering DrvOrEncFWDwnldCp::prepareForDownload deviceId=%d mode=%d", deviceId, mode);
    uint32_t size = static_cast<uint32_t>(image.size()), count = 0;
    getImageCmdCount(size, &count, mode, forceActivate);
    if (size == 0) {
        *text = "Empty File provided.";
        return -1;
    }
    if (mode == 5) size = roundToBlock(size);
    VX_PD_FW_DOWNLOAD_PARAMS record;
    for (int attempt = 1; attempt <= kPrepareAttempts; ++attempt) {
        std::memset(&record, 0, sizeof(record));
        record.downloadCmdCount = static_cast<uint8_t>(count);
        record.imageSize = size;
        DcmdMbox mbox;
        mbox.s[0] = deviceId;
        const int32_t status = raidcp::sendDcmd(controller, VX_DCMD_CTRL_PD_FW_DOWNLOAD, mbox, &record, sizeof(record));
        debugLog(3, "DrvOrEncFWDwnldCp::prepareForDownload attempt %d status=%d", attempt, status);
        if (status == 0) return 0;
        const char* answer = drvfw::prepareText(status);
        if (answer == nullptr) {
            *text = "Prepare for download failed";
            return -1;
        }
        *text = answer;
        if (status != kStatBusy) return status;
        SystemVmware::getInstance()->sleepSeconds(kBusyWaitSeconds);
    }
    *text = "MicroCode Update failed due to another microcode update in progress. Try again later";
    return kStatBusy;
}

int DrvOrEncFWDwnldCp::prepareForParallelDownload(CpController* controller, VX_PD_FW_DOWNLOAD_PARAMS* record,
                                                  bool force, std::string* text) {
    DcmdMbox mbox;
    mbox.s[0] = 1;
    mbox.b[2] = 1;
    mbox.b[3] = force ? 1 : 0;
    const int32_t status =
        raidcp::sendDcmd(controller, VX_DCMD_CTRL_PD_FW_DOWNLOAD, mbox, record, sizeof(VX_PD_FW_DOWNLOAD_PARAMS));
    *text = getfwerrordescription(status);
    debugLog(3, "DrvOrEncFWDwnldCp::prepareForParallelDownload status=%d", status);
    return status;
}

int DrvOrEncFWDwnldCp::checkControllerReady(CpController* controller) {
    if (controller == nullptr || controller->getController() == nullptr) {
        printMessage(kMsgNoMfi, getCurrentCtrlId());
        return -1;
    }
    std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoSize]());
    const int32_t status = raidcp::sendDcmd(controller, VX_DCMD_CTRL_GET_INFO, DcmdMbox(), info.get(), kCtrlInfoSize);
    if (status != 0) printMessage(kMsgOpFailed, getCurrentCtrlId(), "Get Controller Info command failed");
    return status;
}

int DrvOrEncFWDwnldCp::IssueSCSIPassthroughCmd(CpController* controller, uint16_t deviceId, uint8_t direction,
                                               uint8_t cdbLength, const uint8_t* cdb, uint32_t dataLength, void* buffer,
                                               void* sense, uint8_t senseLength, std::string* text) {
    Controller* c = controller != nullptr ? controller->getController() : nullptr;
    if (c == nullptr) {
        *text = "Failed to get MFI DataProvider Instance.";
        return -1;
    }
    // The pass-through names its device by an 8-bit target id: a larger id would reach another device.
    if (deviceId > drvfw::kMaxTargetId) {
        *text = drvfw::kDeviceIdRange;
        return -1;
    }
    debugLog(3, "IssueSCSIPassthroughCmd cdb %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X datalength=%lX", cdb[0],
             cdb[1], cdb[2], cdb[3], cdb[4], cdb[5], cdbLength > 6 ? cdb[6] : 0, cdbLength > 7 ? cdb[7] : 0,
             cdbLength > 8 ? cdb[8] : 0, cdbLength > 9 ? cdb[9] : 0, static_cast<unsigned long>(dataLength));
    DcdbMfiDpParams params(kFramePdScsi, static_cast<uint8_t>(deviceId), 0, cdbLength, cdb, dataLength, buffer,
                           direction, senseLength, sense);
    return c->execute(params);
}

int DrvOrEncFWDwnldCp::sendChunks(CpController* controller, uint16_t deviceId, const Image& image, uint8_t interface,
                                  uint8_t modeByte, std::string* text) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kChunk]);
    if (!buffer) {
        *text = "Memory Allocation Failed";
        return -1;
    }
    const bool sata = interface == drvfw::kIfSata;
    const uint32_t size = static_cast<uint32_t>(image.size());
    uint32_t offset = 0;
    while (offset < size) {
        const uint32_t chunk = size - offset < kChunk ? size - offset : kChunk;
        std::memset(buffer.get(), 0, kChunk);
        std::memcpy(buffer.get(), image.data() + offset, chunk);
        uint8_t cdb[12] = {};
        uint8_t length = 10;
        uint32_t dataLength = chunk;
        if (sata) {
            // Whole blocks: a tail shorter than a block goes out zero padded.
            const uint32_t blocks = roundToBlock(chunk) / kBlock;
            const uint32_t at = offset / kBlock;
            length =
                ataMicrocodeCdb(kAtaMicrocodeOffsets, static_cast<uint8_t>(blocks), 0, static_cast<uint16_t>(at), cdb);
            dataLength = blocks * kBlock;
        } else {
            cdb[0] = kScsiWriteBuffer;
            cdb[1] = modeByte;
            cdb[2] = bufferId;
            put24(cdb + 3, offset);
            put24(cdb + 6, chunk);
        }
        uint8_t sense[kSenseLength] = {};
        const int status = IssueSCSIPassthroughCmd(controller, deviceId, kDirToDevice, length, cdb, dataLength,
                                                   buffer.get(), sense, kSenseLength, text);
        if (status != 0) {
            if (status > 0) *text = getfwerrordescription(status);
            return status;
        }
        offset += chunk;
    }
    return 0;
}

int DrvOrEncFWDwnldCp::Mode7PdFwDownload(CpController* controller, uint16_t deviceId, const Image& image,
                                         uint8_t interface, bool sataBridge, bool deferActivation, std::string* text) {
    debugLog(3, "Entering DrvOrEncFWDwnldCp::Mode7PdFwDownload deviceId=%d", deviceId);
    if (refusedForSize(image, interface, text)) return -1;
    const bool scsi = interface != drvfw::kIfSata || sataBridge;
    const uint8_t deviceInterface = scsi ? 0 : interface;
    const bool defer = deferActivation && scsi;
    int status = sendChunks(controller, deviceId, image, deviceInterface,
                            defer ? kWbModeOffsetsDefer : kWbModeOffsetsSave, text);
    if (status == 0 && defer) {
        status = ModeFPdFwdownLoad(controller, deviceId, deviceInterface, text);
        if (status != 0 && status > 0) *text = getfwerrordescription(status);
    }
    return status;
}

int DrvOrEncFWDwnldCp::Mode5PdFwDownload(CpController* controller, uint16_t deviceId, const Image& image,
                                         uint8_t interface, std::string* text) {
    debugLog(3, "Entering DrvOrEncFWDwnldCp::Mode5PdFwDownload deviceId=%d", deviceId);
    if (refusedForSize(image, interface, text)) return -1;
    const uint32_t size = static_cast<uint32_t>(image.size());
    const uint32_t rounded = roundToBlock(size);
    std::unique_ptr<uint8_t[]> padded(new (std::nothrow) uint8_t[rounded == 0 ? 1 : rounded]());
    if (!padded) {
        *text = "Memory Allocation Failed";
        return -1;
    }
    if (size != 0) std::memcpy(padded.get(), image.data(), size);
    uint8_t cdb[12] = {};
    uint8_t length = 10;
    if (interface == drvfw::kIfSata) {
        length = ataMicrocodeCdb(kAtaMicrocodeSave, static_cast<uint8_t>(rounded >> 9),
                                 static_cast<uint8_t>(rounded >> 17), 0, cdb);
    } else {
        cdb[0] = kScsiWriteBuffer;
        cdb[1] = kWbModeDownloadSave;
        cdb[2] = bufferId;
        put24(cdb + 6, size);
    }
    uint8_t sense[kSenseLength] = {};
    const int status = IssueSCSIPassthroughCmd(controller, deviceId, kDirToDevice, length, cdb, rounded, padded.get(),
                                               sense, kSenseLength, text);
    if (status > 0) *text = getfwerrordescription(status);
    return status;
}

int DrvOrEncFWDwnldCp::ModeEPdFwDownload(CpController* controller, uint16_t deviceId, const Image& image,
                                         uint8_t interface, std::string* text) {
    debugLog(3, "Entering DrvOrEncFWDwnldCp::ModeEPdFwDownload deviceId=%d", deviceId);
    if (interface == drvfw::kIfSata) {
        *text = "ModeE PD FW Flash is not supported on SATA Drives.";
        return -1;
    }
    if (refusedForSize(image, interface, text)) return -1;
    const int status = sendChunks(controller, deviceId, image, interface, kWbModeOffsetsDefer, text);
    if (status != 0) *text = "ModeE PD FW Download failed.";
    return status;
}

int DrvOrEncFWDwnldCp::ModeFPdFwdownLoad(CpController* controller, uint16_t deviceId, uint8_t interface,
                                         std::string* text) {
    debugLog(3, "Entering DrvOrEncFWDwnldCp::ModeFPdFwdownLoad deviceId=%d interface=%d", deviceId, interface);
    uint8_t cdb[10] = {kScsiWriteBuffer, kWbModeActivate, bufferId};
    uint8_t sense[kSenseLength] = {};
    const int status =
        IssueSCSIPassthroughCmd(controller, deviceId, kDirNone, 10, cdb, 0, nullptr, sense, kSenseLength, text);
    if (status != 0) *text = "ModeF PD FW Download failed.";
    return status;
}

int DrvOrEncFWDwnldCp::sendEnableOfflineCmd(CpController* controller, bool enable) {
    DcmdMbox mbox;
    mbox.b[0] = enable ? 1 : 0;
    const int32_t status = raidcp::sendDcmd(controller, VX_DCMD_CTRL_PD_FW_DOWNLOAD_MODE, mbox, nullptr, 0);
    debugLog(3, "DrvOrEncFWDwnldCp::sendEnableOfflineCmd enable=%d status=%d", enable ? 1 : 0, status);
    return status;
}

int DrvOrEncFWDwnldCp::sendInquiryCommand(CpController* controller, uint16_t deviceId, int delaySeconds) {
    SystemVmware::getInstance()->sleepSeconds(static_cast<unsigned>(delaySeconds));
    const uint8_t cdb[6] = {0x12, 0x00, 0x00, 0x00, 0xFF, 0x00};
    std::unique_ptr<uint8_t[]> reply(new uint8_t[kInquiryLength]());
    std::string text;
    const int status = IssueSCSIPassthroughCmd(controller, deviceId, kDirFromDevice, sizeof(cdb), cdb, kInquiryLength,
                                               reply.get(), nullptr, 0, &text);
    debugLog(3, "DrvOrEncFWDwnldCp::sendInquiryCommand deviceId=%d status=%d", deviceId, status);
    return status;
}

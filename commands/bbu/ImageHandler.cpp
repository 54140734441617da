// The flash image handler: file, header scan, header CRC and the image download.
#include "commands/bbu/ImageHandler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/UserFile.h"
#include "dispatch/DispatchOutput.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"

namespace {

const uint32_t kChunk = 0x8000;

const uint32_t* crcTable() {
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        made = true;
    }
    return table;
}

}  // namespace

uint32_t flashCrc32Update(const uint8_t* data, uint32_t length, uint32_t crc) {
    const uint32_t* table = crcTable();
    for (uint32_t i = 0; i < length; ++i) crc = (crc >> 8) ^ table[(crc ^ data[i]) & 0xFF];
    return crc;
}

uint32_t flashCrc32(const uint8_t* data, uint32_t length) { return flashCrc32Update(data, length, 0); }

uint32_t updateFlashHeaderCrc(uint8_t* header, uint32_t available) {
    uint32_t length = flashimage::componentLength(header);
    if (length > available) length = available;
    uint32_t crc = flashCrc32(header, length < 56 ? length : 56);
    if (length > 60) crc = flashCrc32Update(header + 60, length - 60, crc);
    std::memcpy(header + 56, &crc, sizeof(crc));
    return crc;
}

bool ImageHandler::readFile2Buffer(const std::string& path) {
    const int why = flashimage::readWholeFile(path, &imageBuffer);
    if (why == 0) return true;
    noteFileRefusal(path, why);
    // An empty file has no text of its own; with J the line goes to standard error.
    if (why == EIO)
        printDispatchText("Could not read file into buffer \n");
    else if (why != userfile::kEmpty)
        printDispatchText(("Image file " + path + " open failed \n\n").c_str());
    return false;
}

uint32_t ImageHandler::getFlashHeadersInMem() {
    headerSlots = flashimage::scanHeadersInMem(imageBuffer.data(), imageSize(), flashimage::HeaderCodes::Handler);
    return static_cast<uint32_t>(headerSlots.size());
}

int32_t ImageHandler::SendFlashCmd(uint32_t opcode, uint32_t w0, void* data, CpController* controller, uint32_t size) {
    return raidcp::sendDcmd(controller, opcode, DcmdMbox(w0, 0, 0), data, size);
}

int ImageHandler::FlashImage(const flashimage::HeaderSlot& slot, CpController* controller) {
    const uint32_t length = flashimage::componentLength(slot.bytes);
    // Nothing outside the file is sent.
    if (length == 0 || slot.position > imageSize() || imageSize() - slot.position < length) {
        debugLog(2, "ImageHandler::FlashImage - image length %u beyond the file", length);
        return -1;
    }
    SendFlashCmd(VX_DCMD_CTRL_FLASH_FW_CLOSE, 0, nullptr, controller, 0);
    int32_t status = SendFlashCmd(VX_DCMD_CTRL_FLASH_FW_OPEN, length, nullptr, controller, 0);
    if (status != 0) return status;
    uint8_t* start = imageBuffer.data() + slot.position;
    for (uint32_t offset = 0; offset < length;) {
        const uint32_t chunk = length - offset < kChunk ? length - offset : kChunk;
        status = SendFlashCmd(VX_DCMD_CTRL_FLASH_FW_DOWNLOAD, offset, start + offset, controller, chunk);
        if (status != 0) {
            SendFlashCmd(VX_DCMD_CTRL_FLASH_FW_CLOSE, 0, nullptr, controller, 0);
            return status;
        }
        offset += chunk;
    }
    status = SendFlashCmd(VX_DCMD_CTRL_FLASH_FW_FLASH, 0, nullptr, controller, 0);
    if (status != 0) {
        SendFlashCmd(VX_DCMD_CTRL_FLASH_FW_CLOSE, 0, nullptr, controller, 0);
        return status;
    }
    return 0;
}

// A firmware image file held in memory, its flash headers and the download of one image
// through the controller's flash transaction (close, open, chunks, flash).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/common/FlashImage.h"

class CpController;

class ImageHandler {
public:
    ImageHandler() {}

    // The whole file; false (with a line on the console) when it cannot be opened or read,
    // false without one when it is empty.
    bool readFile2Buffer(const std::string& path);
    bool hasImage() const { return !imageBuffer.empty(); }
    // Scans the buffer; the number of headers found (0 to 64).
    uint32_t getFlashHeadersInMem();
    std::vector<flashimage::HeaderSlot>& slots() { return headerSlots; }
    std::vector<uint8_t>& buffer() { return imageBuffer; }
    uint32_t imageSize() const { return static_cast<uint32_t>(imageBuffer.size()); }

    // Sends the slot's image (imageLength bytes from its header); 0 or the failing command's
    // status, -1 when the length is 0 or runs past the file.
    int FlashImage(const flashimage::HeaderSlot& slot, CpController* controller);
    static int32_t SendFlashCmd(uint32_t opcode, uint32_t w0, void* data, CpController* controller, uint32_t size);

private:
    std::vector<uint8_t> imageBuffer;
    std::vector<flashimage::HeaderSlot> headerSlots;
};

// The reflected CRC-32 of 0xEDB88320 from 0, without a final inversion.
uint32_t flashCrc32Update(const uint8_t* data, uint32_t length, uint32_t crc);
uint32_t flashCrc32(const uint8_t* data, uint32_t length);
// The CRC of the image that starts at header, over bytes 0-55 and 60 to imageLength - 1, stored
// at byte 56; the image is cut at available bytes.
uint32_t updateFlashHeaderCrc(uint8_t* header, uint32_t available);

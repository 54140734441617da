// What the microcode download tells apart: the prepare command's answers, the device and image
// bounds of the transfer commands.
#pragma once

#include <cstdint>

namespace drvfw {

// Interface code of a SATA drive.
const uint8_t kIfSata = 3;
// The pass-through carries its device as an 8-bit target id.
const uint16_t kMaxTargetId = 255;
extern const char* const kDeviceIdRange;

// The text of a prepare answer, null for a status the prepare does not name. 50 (busy) is retried.
const char* prepareText(int32_t status);

// One named prepare answer.
struct PrepareAnswer {
    int32_t status;
    const char* text;
};
const PrepareAnswer* prepareAnswers(uint32_t* count);

// The largest image the transfer commands can carry to a device of the interface: the 3-byte
// offsets and lengths of WRITE BUFFER, or the 16-bit block numbers of DOWNLOAD MICROCODE.
uint32_t maxImageSize(uint8_t interface);
// Null when an image of size bytes fits the device's transfer commands, else the refusal.
const char* imageRefusal(uint32_t size, uint8_t interface);

// A progress line on the console.
void console(const char* text);

}  // namespace drvfw

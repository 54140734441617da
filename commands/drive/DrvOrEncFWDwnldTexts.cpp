// The prepare answers and the image bounds of the microcode download.
#include "commands/drive/DrvOrEncFWDwnldTexts.h"

#include "output/CtMessage.h"

namespace drvfw {

const char* const kDeviceIdRange = "Device ID is out of range for the download.";

namespace {

const PrepareAnswer kPrepareAnswers[] = {
    {1, "Firmware doesn't support microcode update to multiple drives"},
    {3, "One or more input Parameters is invalid"},
    {12, "Invalid device ID"},
    {32, "Firmware can't allocate sufficient memory"},
    {50, "A MicroCode Update is already in progress. Retrying..."},
    {61, "Unsupported Hardware"},
    {64, "Only one Drive can be updated within an array at once"},
};

const uint32_t kBlock = 512;

}  // namespace

const PrepareAnswer* prepareAnswers(uint32_t* count) {
    *count = sizeof(kPrepareAnswers) / sizeof(kPrepareAnswers[0]);
    return kPrepareAnswers;
}

const char* prepareText(int32_t status) {
    for (const PrepareAnswer& a : kPrepareAnswers)
        if (a.status == status) return a.text;
    return nullptr;
}

uint32_t maxImageSize(uint8_t interface) { return interface == kIfSata ? 0xFFFFu * kBlock : 0xFFFFFFu; }

const char* imageRefusal(uint32_t size, uint8_t interface) {
    return size > maxImageSize(interface) ? "Image is too large for the drive or enclosure download." : nullptr;
}

void console(const char* text) { printMessage(0x1, text); }

}  // namespace drvfw

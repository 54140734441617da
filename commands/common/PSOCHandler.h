// Programming of the PSoC beside an IT adapter's controller chip through its bootloader, over the
// IT library's PSoC channel (reserve, write, read, release). The dialogue and the application
// text format are those of firmware/PsocBoot.h.
#pragma once

#include <cstddef>
#include <cstdint>

class PSOCHandler {
public:
    // 0 when the PSoC was programmed, -1 otherwise.
    static int PSOCProgramming(uint32_t controllerId, const uint8_t* image, uint64_t imageSize);

    // The channel, on the controller of the current run: the library status, -1 without provider.
    static int psocReserve();
    static int psocRelease();
    static int psocRead(uint8_t* buffer, uint32_t size);
    static int psocWrite(const uint8_t* buffer, uint32_t size);

    static const uint8_t* getFlashHeader(const uint8_t* image) { return image; }
    // Reads the header line of one application text into its table entry; 0 or a host error.
    static int processImage(uint32_t applicationId, const uint8_t* text, uint32_t size, char* lineBuffer);
    // Programs every row of the application's text; 1 when all rows were programmed, else 0.
    static int programImage(uint32_t applicationId, char* lineBuffer);
    static void logRowProgress(uint32_t applicationId, uint32_t arrayId, uint32_t rowNumber);

    static const size_t kLineBuffer = 1536;
};

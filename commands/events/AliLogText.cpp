// Console text of the support-log report.
#include "commands/events/AliLogText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "commands/events/EventMessages.h"
#include "output/CtMessage.h"
#include "output/TextEscape.h"

namespace alilog {

// Reads text and little-endian integers straight out of raw records and sends report text to the
// console through printMessage. Overlong formatted text is cut, not overrun, and callers must keep
// each offset plus width inside the record.
std::string fmt(const char* format, ...) {
    char text[2048] = {0};
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof(text), format, ap);
    va_end(ap);
    return text;
}

void say(const std::string& text) { printMessage(evtmsg::kText, text.c_str()); }

void newlines(int n) {
    for (int i = 0; i < n; ++i) printMessage(evtmsg::kNewline);
}

std::string field(const void* record, size_t at, size_t size) {
    const char* p = static_cast<const char*>(record) + at;
    return consoleText(std::string(p, strnlen(p, size)));
}

uint16_t u16(const uint8_t* r, size_t at) { return static_cast<uint16_t>(r[at] | (r[at + 1] << 8)); }
uint32_t u32(const uint8_t* r, size_t at) {
    return static_cast<uint32_t>(u16(r, at)) | (static_cast<uint32_t>(u16(r, at + 2)) << 16);
}
uint64_t u64(const uint8_t* r, size_t at) {
    return static_cast<uint64_t>(u32(r, at)) | (static_cast<uint64_t>(u32(r, at + 4)) << 32);
}

// With 4096-byte blocks, 2,621,440 blocks × 4 / 1024 give 10,240 MB. Division rounds down, so
// 2,047 blocks of 512 bytes give 0.
uint64_t sizeMb(uint64_t blocks, uint16_t blockSize) {
    if (blockSize == 0 || blockSize == 512) return blocks / 2048;
    return blocks * (blockSize / 1024) / 1024;
}

}  // namespace alilog

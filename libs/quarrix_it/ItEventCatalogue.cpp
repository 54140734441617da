// The writer of description texts from the event catalogue.
#include "libs/quarrix_it/ItEventCatalogue.h"

#include <cstdio>
#include <cstring>

#include "libs/quarrix_it/ItLog.h"

namespace qxit {

// Turns a catalogue format text and a list of values into a bounded, NUL-ended description. A
// small parser copies plain characters and takes the next value for each conversion, so the
// catalogue text is not handed to printf itself. The device and enclosure forms prepare their
// values first, then use the same parser.
void FormatEventText(char* out, size_t size, const char* format, const std::vector<EventArg>& args) {
    if (out == nullptr || size == 0) return;
    std::string text;
    size_t next = 0;
    for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
        if (*p != '%') {
            text += *p;
            continue;
        }
        if (p[1] == '%') {
            text += '%';
            ++p;
            continue;
        }
        // %[0][width][l]conversion
        const char* q = p + 1;
        // For "%04x" this sets zero and leaves width 4, so 0x1f prints as "001f".
        bool zero = *q == '0';
        if (zero) ++q;
        unsigned width = 0;
        while (*q >= '0' && *q <= '9' && width < 32) width = width * 10 + static_cast<unsigned>(*q++ - '0');
        while (*q == 'l') ++q;
        char conversion = *q;
        // A format that ends inside a conversion stops here and keeps the text built so far.
        if (conversion == '\0') break;
        p = q;
        if (next >= args.size()) continue;
        const EventArg& a = args[next++];
        char piece[40];
        if (a.isText) {
            text += a.text;
            continue;
        }
        if (conversion == 'x' || conversion == 'X')
            std::snprintf(piece, sizeof(piece), zero ? "%0*llx" : "%*llx", static_cast<int>(width),
                          static_cast<unsigned long long>(a.number));
        else if (conversion == 'd' || conversion == 'i')
            std::snprintf(piece, sizeof(piece), zero ? "%0*lld" : "%*lld", static_cast<int>(width),
                          static_cast<long long>(static_cast<int32_t>(a.number)));
        else
            std::snprintf(piece, sizeof(piece), "%llu", static_cast<unsigned long long>(a.number));
        text += piece;
    }
    // Leaves room for the NUL: a 512-byte buffer takes at most 511 characters.
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string PdString(uint32_t address) {
    char text[40];
    // Address 0x0503000A prints as "PD 0a(e3/s5)".
    std::snprintf(text, sizeof(text), "PD %02x(e%d/s%d)", address & 0xFFFF, (address >> 16) & 0xFF,
                  (address >> 24) & 0xFF);
    return text;
}

void GenerateDescStr(char* text, uint32_t argType, const char* format, uint32_t argCount, uint32_t arg0,
                     uint32_t arg1) {
    QXLOG(kLogTrace, "GenerateDescStr : Entry argType = %d", static_cast<int>(argType));
    // Set first, so that a type and count without a branch below leave no old text behind.
    text[0] = '\0';
    if (argType == kArgPd && argCount == 1) {
        FormatEventText(text, kDescriptionWork, format, {EventArg::str(PdString(arg0))});
    } else if (argType == kArgEnclElement && argCount == 2) {
        char index[12];
        // Passed on as text, so the index stays hexadecimal whatever conversion the format has.
        std::snprintf(index, sizeof(index), "%x", arg0);
        FormatEventText(text, kDescriptionWork, format, {EventArg::str(index), EventArg::num(arg1)});
    }
    QXLOG(kLogTrace, "Exit str:[%s]", text);
}

}  // namespace qxit

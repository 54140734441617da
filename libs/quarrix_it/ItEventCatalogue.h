// The event catalogue and the description texts written from its format texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qxcore/QxEventCatalogue.h"

namespace qxit {

using qxcore::EventDescription;
using qxcore::EventDescriptionRow;
using qxcore::EventRow;
using qxcore::kEventCodes;

const uint32_t kDescriptionLength = 128;  // with the NUL
const uint32_t kDescriptionWork = 512;

// Argument types the description writer knows.
enum : uint32_t {
    kArgNone = 0,
    kArgPd = 10,
    kArgPdReset = 11,
    kArgPciIds = 16,
    kArgImage = 18,
    kArgEnclElement = 23,
    kArgPortPhy = 27
};

// Codes the library produces.
enum : uint32_t {
    kCodePciIds = 0,
    kCodeFlashError = 20,
    kCodeFlashing = 21,
    kCodeFlashDone = 22,
    kCodeInserted = 91,
    kCodePredictive = 96,
    kCodeRemoved = 112,
    kCodeSesDiscovered = 164,
    kCodeCommLost = 166,
    kCodeCommRestored = 167,
    kCodeFanFailed = 168,
    kCodeFanInserted = 169,
    kCodeFanRemoved = 170,
    kCodePsFailed = 171,
    kCodePsInserted = 172,
    kCodePsRemoved = 173,
    kCodeTempBelowWarning = 177,
    kCodeTempBelowError = 178,
    kCodeTempAboveWarning = 179,
    kCodeTempAboveError = 180,
    kCodeSasSataMix = 189,
    kCodePsOff = 204,
    kCodePsOn = 205,
    kCodePsCableRemoved = 206,
    kCodePsCableInserted = 207,
    kCodeFanNormal = 208,
    kCodeNvramMismatch = 222,
    kCodeLinkLost = 223,
    kCodeLinkRestored = 224,
    kCodeTempNormal = 233,
    kCodeFanSpeed = 243,
    kCodeReset = 268,
    kCodeMicrocodeStarted = 299,
    kCodeMicrocodeDone = 300,
};

// One value of a description: a text or a number.
struct EventArg {
    bool isText;
    uint64_t number;
    std::string text;
    static EventArg num(uint64_t n) { return EventArg{false, n, std::string()}; }
    static EventArg str(const std::string& s) { return EventArg{true, 0, s}; }
};

// Writes format into out (at most size - 1 characters and a NUL) taking the values in order for
// %s, %d, %x, %lx and their widths; %% is a percent sign. A conversion without a value prints
// nothing, a number given for %s prints in decimal, a text given for a number prints as is.
void FormatEventText(char* out, size_t size, const char* format, const std::vector<EventArg>& args);

// "PD %02x(e%d/s%d)" of a device address packed as device id (bits 0-15), enclosure index
// (16-23) and slot (24-31).
std::string PdString(uint32_t address);

// A description into the 512-byte work buffer text: argument type 10 with one argument (a packed
// device address) prints the PD string; type 23 with two (enclosure index, element number) prints
// the index in hexadecimal and the element number. Other types write an empty text.
void GenerateDescStr(char* text, uint32_t argType, const char* format, uint32_t argCount, uint32_t arg0 = 0,
                     uint32_t arg1 = 0);

}  // namespace qxit

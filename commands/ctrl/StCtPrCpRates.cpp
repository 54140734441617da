// The numeric settings of the controller set command: rates, intervals, counts, coercion and the
// backplane detection mode, each range-checked and staged in the controller properties.
#include <cstdio>
#include <cstring>
#include <string>

#include "command/KeyValue.h"
#include "command/TokenIds.h"
#include "commands/ctrl/StCtPrCp.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "model/Adapter.h"

namespace {

// Controller-information bytes 1920-1921: the largest spin-up drive count the controller takes.
const uint16_t kSpinUpLimitByte = 1920;

// How the success row shows the value.
enum class Shown { PercentOfNumber, PercentOfText, Text, SecondsText, SecondsNumber, Minutes, BackplaneMode };

using Setter = int32_t (*)(Adapter& a, uint32_t value);

// One key of the rate table. handleRate finds the row by token, holds the number to max, stages it
// through set and words the success row by shown. A new numeric setting needs only a row here,
// unless its limit or its texts are worked out at run time.
struct RateCase {
    uint16_t token;
    const char* label;
    uint32_t max;  // 0 with a limit taken from the controller
    // A printf format in two rows: TOKEN_SPINUPDRVCNT takes a number and TOKEN_RECONRATE a word.
    // The other rows are shown as they stand, without formatting.
    const char* rangeMessage;
    Setter set;
    const char* failure;
    Shown shown;
};

// The lambdas capture nothing, so they convert to the plain Setter pointer, and they hide whether
// a setter wants a pointer or a value, one byte or two. Their casts cut nothing, because
// handleRate has already held the number to 255 or less for the one-byte setters and to 65535 for
// the two-byte ones.
const RateCase kRateCases[] = {
    {TOKEN_REBUILDRATE, "Rebuildrate", 100, "range 0<=val<=100",
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setRebuildRate(&b);
     },
     "setRebuildRate failed", Shown::PercentOfNumber},
    {TOKEN_PATROLREADRATE, "Patrol Read Rate", 100, "Valid range for Patrol read rate is from 0 to 100",
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setpatrolReadRate(&b);
     },
     "setpatrolReadRate failed", Shown::PercentOfText},
    {TOKEN_BGIRATE, "BGI Rate", 100, "Valid range for Background initialization rate is from 0 to 100",
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setbgiRate(&b);
     },
     "setbgiRate failed", Shown::PercentOfText},
    {TOKEN_CCRATE, "CC Rate", 100, "Valid range for Check Consistency  is from 0 to 100",
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setccRate(&b);
     },
     "Failed to set ccRate", Shown::PercentOfText},
    {TOKEN_RECONRATE, "ReconRate", 100, "Valid range for %s is from 0 to 100",
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setreconRate(&b);
     },
     "set%s failed", Shown::PercentOfText},
    {TOKEN_CACHEFLUSH_INTERVAL, "Cache Flush Interval", 255, "Valid range for Cache flush interval is from 0 to 255",
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setcacheFlushInterval(&b);
     },
     "setcacheFlushInterval failed", Shown::Text},
    {TOKEN_SPINUPDRVCNT, "Spin Up Drive Count", 0, "Valid range for spinup drive count is from 0 to %d",
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setspinupDriveCount(&b);
     },
     "setspinupDriveCount failed", Shown::Text},
    {TOKEN_SPINUPDELAY, "Spin Up Delay", 255, "Valid range for Spin up delay is from 0 to 255",
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setspinupDelay(&b);
     },
     "setspinupDelay failed", Shown::SecondsText},
    {TOKEN_MCOERCIONMODE, "Coercion Mode", 2, "Valid range for Coercion mode is from 0 to 2",
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setcoercionMode(&b);
     },
     "setcoercionMode failed", Shown::Text},
    {TOKEN_SMARTPOLLINTERVAL, "SmartPollInterval", 65535, "Valid range for SmartPollInterval is from 0 to 65535",
     [](Adapter& a, uint32_t v) {
         uint16_t w = static_cast<uint16_t>(v);
         return a.setpredFailPollInterval(&w);
     },
     "setpredFailPollInterval failed", Shown::SecondsNumber},
    {TOKEN_ECCBUCKETSIZE, "EccBucketSize", 255, "Valid range for ECC Bucket size is from 0 to 255",
     [](Adapter& a, uint32_t v) { return a.setEccBucketSize(static_cast<uint8_t>(v)); }, "Failed to set EccBucketSize",
     Shown::Text},
    {TOKEN_ECCBUCKETLEAKRATE, "EccBucketLeakRate", 65535, "Valid range for ECC Bucket Leake is from 0 to 65535",
     [](Adapter& a, uint32_t v) { return a.setEccBucketLeakRate(static_cast<uint16_t>(v)); },
     "setEccBucketLeakRate failed", Shown::Minutes},
    {TOKEN_AUTOBACKPLANE, "BackPlaneState", 3, "Accetped value are 0,1,2 and 3",
     [](Adapter& a, uint32_t v) {
         uint8_t b = static_cast<uint8_t>(v);
         return a.setautoDetectBackPlaneState(&b);
     },
     "setautoDetectBackPlaneState failed", Shown::BackplaneMode},
};

// Indexed directly by the accepted number, so the order matters: 1 shows "disable auto detect
// SGPIO". The four texts match the maximum of 3 in the TOKEN_AUTOBACKPLANE row; a higher maximum
// needs more texts here.
const char* const kBackplaneModes[] = {
    "auto detect logic of backplanes like SGPIO & i2c SEP",
    "disable auto detect SGPIO",
    "disable i2c SEP auto detect",
    "disable both auto detect",
};

// The format must hold exactly one %s. The result is cut at 99 characters, and returning a string
// copies it out of the local buffer.
std::string format1(const char* format, const char* word) {
    char out[100];
    std::snprintf(out, sizeof(out), format, word);
    return out;
}

}  // namespace

// False means only that the key is not in the table. A refused or failed value still returns true,
// since fail has already been called for it.
bool StCtPrCp::handleRate(const Option& option) {
    const RateCase* c = nullptr;
    for (const RateCase& r : kRateCases)
        if (r.token == option.key) c = &r;
    if (c == nullptr) return false;

    const bool recon = c->token == TOKEN_RECONRATE;
    // Set before the first check that can fail. For TOKEN_RECONRATE it also fills the failure
    // text, giving "setReconRate failed" or "setTransRate failed".
    propLabel = recon && isOemTerminology() ? "TransRate" : c->label;
    // Support is tested before the number is read, so a controller without the bit gets this
    // refusal even for a number that is out of range.
    if (c->token == TOKEN_CCRATE && !infoBit(1504, 0x02)) {
        fail(-1, "Operation not supported");
        return true;
    }
    // Every test uses the unsigned 32-bit reading, so a negative number fails it.
    const uint32_t value = option.kv->getUIntValue();
    uint32_t max = c->max;
    std::string rangeMessage = c->rangeMessage;
    if (c->token == TOKEN_SPINUPDRVCNT) {
        uint16_t limit = 0;
        // Copying the two bytes avoids reading them through a cast uint16_t pointer, which would
        // depend on alignment. They are taken in the host's byte order.
        std::memcpy(&limit, reinterpret_cast<const uint8_t*>(&ctrlInfo) + kSpinUpLimitByte, sizeof(limit));
        // The count is one byte in the controller properties: a larger count would be cut.
        max = limit < 255 ? limit : 255;
        char text[100];
        // The message names the capped limit, the same one the check uses: a controller limit of
        // 300 gives "from 0 to 255", a limit of 32 gives "from 0 to 32".
        std::snprintf(text, sizeof(text), c->rangeMessage, static_cast<int>(max));
        rangeMessage = text;
    } else if (recon) {
        rangeMessage = format1(c->rangeMessage, Resource::getInstance()->getTerm(Resource::TERM_RECON));
    }
    // The setters rely on this bound for their narrowing casts, so it must stay ahead of the set
    // call. A rate of 100 passes, 101 is refused and nothing is staged.
    if (value > max) {
        fail(-1, rangeMessage);
        return true;
    }
    running = c->set(*adapter, value);
    if (running != 0) {
        // A failed setter reports its own status, while the checks above report -1.
        fail(running, recon ? format1(c->failure, propLabel.c_str()) : std::string(c->failure));
        return true;
    }
    const std::string& text = option.kv->getValue();
    char shown[100];
    // The text kinds echo the option's own text, the others print the parsed number or, for the
    // backplane mode, look it up. A rebuild rate of 30 shows "30%", a poll interval of 300 shows
    // "300 second(s)".
    switch (c->shown) {
        case Shown::PercentOfNumber:
            std::snprintf(shown, sizeof(shown), "%d%%", static_cast<int>(value));
            break;
        case Shown::PercentOfText:
            std::snprintf(shown, sizeof(shown), "%s%%", text.c_str());
            break;
        case Shown::Text:
            std::snprintf(shown, sizeof(shown), "%s", text.c_str());
            break;
        case Shown::SecondsText:
            std::snprintf(shown, sizeof(shown), "%s second(s)", text.c_str());
            break;
        case Shown::SecondsNumber:
            std::snprintf(shown, sizeof(shown), "%d second(s)", static_cast<int>(value));
            break;
        case Shown::Minutes:
            std::snprintf(shown, sizeof(shown), "%d minutes", static_cast<int>(value));
            break;
        case Shown::BackplaneMode:
            std::snprintf(shown, sizeof(shown), "%s", kBackplaneModes[value]);
            break;
    }
    succeed(shown);
    return true;
}

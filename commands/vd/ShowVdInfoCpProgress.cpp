// Progress rows of the VD show and their time-left estimate.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "commands/vd/ShowVdInfoCp.h"
#include "document/Resource.h"
#include "log/DebugLog.h"

namespace {

// Turns a raw progress record into a readable row. A table maps each operation to its bit in the
// active word, the word that holds its progress, and its bit in the paused word. showVdOpProgress
// looks the operation up there, splits the progress word into its two halves and, for a running
// operation, has formatEstimatedTimeLeft produce the time text. Both functions are static and keep
// no state between calls.
struct OpRow {
    uint8_t code;
    const char* cell;  // null: the terminology's migrate word
    uint32_t activeBit;
    uint8_t slot;  // word of the progress record
    uint32_t pausedBit;
};

// Erase reports in the consistency-check slot.
const OpRow kOps[] = {
    {ShowVdInfoCp::OP_INIT, "INIT", 0x04, 3, 0},   {ShowVdInfoCp::OP_CC, "CC", 0x01, 1, 0x01},
    {ShowVdInfoCp::OP_BGI, "BGI", 0x02, 2, 0x02},  {ShowVdInfoCp::OP_MIGRATE, nullptr, 0x08, 4, 0x08},
    {ShowVdInfoCp::OP_ERASE, "ERASE", 0x10, 1, 0},
};

// The top of the 16-bit scale, tested exactly: 65534 still counts as running and shows as 99
// percent.
const uint16_t kComplete = 0xFFFF;

}  // namespace

void ShowVdInfoCp::formatEstimatedTimeLeft(uint16_t progress, uint16_t elapsed, bool pointInTime, char* buffer,
                                           size_t size) {
    debugLog(3, "Entering ShowVdInfoCp::formatEstimatedTimeLeft progVal=%d", progress);
    // Full scale is 65535, so 13107 is exactly 20 percent and leaves 80.
    const double pct = progress * 100.0 / 65535.0;
    const double left = 100.0 - pct;
    // Nothing done yet gives no basis for an extrapolation.
    if (!pointInTime && progress == 0) {
        std::snprintf(buffer, size, "-");
        return;
    }
    // Without the capability, the time spent is scaled by the remaining share: 20 percent after
    // 1800 seconds gives 80 * (1800 / 20) = 7200. With it, 90 seconds per percent gives 80 * 90 =
    // 7200 as well. That branch doesn't divide by pct, so progress 0 is allowed there.
    const double estimate = pointInTime ? left * elapsed : left * (elapsed / pct);
    // Kept whole: an estimate beyond 2^31 seconds shows as many days as it holds.
    const uint64_t s = static_cast<uint64_t>(static_cast<float>(estimate));
    if (s <= 59) {
        std::snprintf(buffer, size, "%" PRIu64 " Seconds", s);
        return;
    }
    // Leftover seconds are dropped: 7200 seconds are 120 minutes and print as "2 Hours 0 Minutes",
    // while 200 seconds print as "3 Minutes".
    const uint64_t m = s / 60;
    if (m <= 59)
        std::snprintf(buffer, size, "%" PRIu64 " Minutes", m);
    else if (m <= 1439)
        std::snprintf(buffer, size, "%" PRIu64 " Hours %" PRIu64 " Minutes", m / 60, m % 60);
    else
        std::snprintf(buffer, size, "%" PRIu64 " Days %" PRIu64 " Hours %" PRIu64 " Minutes", m / 1440, (m % 1440) / 60,
                      (m % 1440) % 60);
}

void ShowVdInfoCp::showVdOpProgress(uint8_t ldNumber, const uint32_t words[9], uint8_t op, json::Object& row,
                                    bool pointInTime, bool isVd, bool epdWording) {
    debugLog(3, "Entering ShowVdInfoCp::showVdOpProgress ldNumber=%d VdOp=%d", ldNumber, op);
    row[isVd ? "VD" : (epdWording ? "EPD" : "JBOD")] = json::Integer(ldNumber);
    const OpRow* found = nullptr;
    for (const OpRow& r : kOps)
        if (r.code == op) found = &r;
    // An unknown code leaves the row with just the drive number set by this call.
    if (found == nullptr) return;
    row["Operation"] =
        json::String(found->cell != nullptr ? found->cell : Resource::getInstance()->getTerm(Resource::TERM_MIGRATE));
    if (words[0] & found->activeBit) {
        // The low half of the word is the progress and the high half the time value: 0x07083333
        // splits into 13107 and 1800.
        const uint16_t p = static_cast<uint16_t>(words[found->slot] & 0xFFFF);
        const uint16_t elapsed = static_cast<uint16_t>(words[found->slot] >> 16);
        // Integer division rounds down, so 100 appears only at full scale; 32768 gives 3276800 /
        // 65535 = 50.
        row["Progress%"] = json::Integer(static_cast<long>(static_cast<uint32_t>(p) * 100u / 65535u));
        if (p == kComplete) {
            row["Status"] = json::String("Completed");
            row["Estimated Time Left"] = json::String("-");
        } else {
            char text[128];
            std::memset(text, 0, sizeof(text));
            formatEstimatedTimeLeft(p, elapsed, pointInTime, text, sizeof(text));
            row["Status"] = json::String("In progress");
            row["Estimated Time Left"] = json::String(text);
        }
        return;
    }
    // Initialisation and erase have no paused bit in the table, so when inactive they read "Not in
    // progress".
    const bool paused = found->pausedBit != 0 && (words[6] & found->pausedBit);
    // Sets the same three keys as the active branch, so a row object reused for the next drive
    // keeps no old percentage or time.
    row["Progress%"] = json::String("-");
    row["Status"] = json::String(paused ? "Paused" : "Not in progress");
    row["Estimated Time Left"] = json::String("-");
}

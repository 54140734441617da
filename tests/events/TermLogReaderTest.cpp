// The terminal-log reading loop: where it asks next and where it stops, whatever the firmware counts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commands/events/TermLogReader.h"

namespace {

// Answers every read with the given text count; records the offsets asked.
struct FakeLog {
    std::vector<uint32_t> counts;  // one per read; the last repeats
    std::vector<uint32_t> offsets;
    // Zero-based index of the read that fails; -1 matches no read.
    int32_t failAt = -1;

    int32_t operator()(uint32_t offset, uint8_t* buffer) {
        size_t n = offsets.size();
        offsets.push_back(offset);
        // The offset is recorded before the failure is returned, so the failed read still appears
        // in offsets, and the buffer stays untouched.
        if (static_cast<int32_t>(n) == failAt) return 3;
        // Past the end of the list the last count is reused, so counts must hold at least one
        // value.
        uint32_t count = counts[n < counts.size() ? n : counts.size() - 1];
        std::memcpy(buffer + 4, &count, sizeof(count));
        // The count may be larger than a chunk, such as 4000, so the fill is clamped to what
        // follows the 8 bytes before the text.
        std::memset(buffer + 8, 'x', count < ttylog::kTransferLength - 8 ? count : ttylog::kTransferLength - 8);
        return 0;
    }
};

TEST(TermLogReader, ReadsOnWhileChunksAreFullAndStopsOtherwise) {
    // With counts 1016, 1016 and 5 the loop asks at 0, 1016 and 2032, then stops on the short
    // chunk. An oversized count ends the log with status 0, while a failed read hands its own
    // status 3 back.
    struct Case {
        const char* name;
        std::vector<uint32_t> counts;
        int32_t failAt;
        std::vector<uint32_t> offsets;
        int32_t status;
    } cases[] = {
        {"short log", {10}, -1, {0}, 0},
        {"full then empty", {1016, 0}, -1, {0, 1016}, 0},
        {"two full then short", {1016, 1016, 5}, -1, {0, 1016, 2032}, 0},
        {"a count above a chunk ends the log", {1016, 4000}, -1, {0, 1016}, 0},
        {"failed second read", {1016}, 1, {0, 1016}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLog log;
        log.counts = c.counts;
        log.failAt = c.failAt;
        // The lambda captures log by reference; passing a copy of FakeLog would lose the recorded
        // offsets.
        EXPECT_EQ(c.status, ttylog::printContents([&log](uint32_t o, uint8_t* b) { return log(o, b); }));
        EXPECT_EQ(c.offsets, log.offsets);
    }
}

TEST(TermLogReader, AFirmwareThatAlwaysAnswersFullChunksIsCutAtTheCap) {
    FakeLog log;
    log.counts = {1016};
    // The cap is 10660. After ten full chunks 10160 characters are read, still below it, so an
    // eleventh read is asked at 10160; that one passes the cap and ends the loop.
    const uint32_t cap = 10 * 1016 + 500;
    EXPECT_EQ(0, ttylog::printContents([&log](uint32_t o, uint8_t* b) { return log(o, b); }, cap));
    EXPECT_EQ(11u, log.offsets.size());
    EXPECT_EQ(10u * 1016, log.offsets.back());
}

}  // namespace

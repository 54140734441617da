// The failed-NVMe list: its entry count bounded by the list, and the sort by enclosure and slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commands/events/NvmeErrorHandlerCp.h"

namespace {

// Builds raw NVMe list images and checks how many entries are accepted and how they are sorted.
// listOf writes a 16-byte header, with size and count little-endian in its first four bytes, then
// 16-byte entries holding enclosure, slot and a code. Size and count are free to contradict the
// buffer, which is what the count test relies on.
std::vector<uint8_t> listOf(uint16_t size, uint16_t count, const std::vector<std::pair<uint16_t, uint16_t>>& at,
                            size_t bytes) {
    std::vector<uint8_t> list(bytes, 0);
    list[0] = size & 0xFF;
    list[1] = size >> 8;
    list[2] = count & 0xFF;
    list[3] = count >> 8;
    // An entry is written only if all its 16 bytes fit, so a short buffer simply holds fewer.
    for (size_t i = 0; i < at.size() && 16 + 16 * i + 16 <= bytes; ++i) {
        uint8_t* e = &list[16 + 16 * i];
        e[0] = at[i].first & 0xFF;
        e[1] = at[i].first >> 8;
        e[2] = at[i].second & 0xFF;
        // The build index serves as the code, so a test can tell where each entry went after
        // sorting.
        e[5] = static_cast<uint8_t>(i);
    }
    return list;
}

TEST(NvmeList, TheCountIsBoundedByTheStatedSizeAndTheBytesHeld) {
    // Size 48 leaves room for (48 - 16) / 16 = 2 entries, so a count of 9 becomes 2. A size of 200
    // is cut by the 48 bytes held, and a size or buffer below the header gives 0.
    struct Case {
        uint16_t size, count;
        size_t bytes;
        uint32_t entries;
    } cases[] = {
        {48, 2, 48, 2}, {48, 9, 48, 2}, {200, 9, 48, 2}, {10, 1, 48, 0}, {48, 2, 8, 0}, {48, 0, 48, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.count << " " << c.bytes);
        EXPECT_EQ(c.entries, NvmeErrorHandlerCp::entryCount(listOf(c.size, c.count, {}, c.bytes)));
    }
}

TEST(NvmeList, SortedByEnclosureThenSlotWithinTheBoundedCount) {
    std::vector<uint8_t> list = listOf(64, 7, {{252, 7}, {252, 3}, {250, 9}}, 64);
    NvmeErrorHandlerCp::sortNvmeInitList(list);
    ASSERT_EQ(64u, list.size());
    // The sort also writes the bounded count back: 7 was stated, but 64 bytes hold three entries.
    EXPECT_EQ(3, list[2]);
    const uint8_t slots[] = {9, 3, 7}, codes[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(slots[i], list[16 + 16 * i + 2]);
        EXPECT_EQ(codes[i], list[16 + 16 * i + 5]);
    }
    EXPECT_STREQ("Unknown", NvmeErrorHandlerCp::errorText(18));
    EXPECT_STREQ("Not enough power", NvmeErrorHandlerCp::errorText(16));
}

}  // namespace

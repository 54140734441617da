// The pool of small blocks: distinct aligned blocks across chunks, given-back blocks taken again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "base/SmallBlocks.h"

namespace {

// The pooled form, whatever the build's own choice.
using Blocks = smallblocks::Pool<24, true>;

TEST(SmallBlocks, BlocksAreDistinctAlignedAndReusedAcrossChunks) {
    std::vector<void*> taken;
    std::set<uintptr_t> seen;
    // More than one chunk's worth; each block is written whole, so overlaps would show.
    for (size_t i = 0; i < 3 * Blocks::kPerChunk + 5; ++i) {
        void* p = Blocks::take();
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        memset(p, static_cast<int>(i & 0xFF), 24);
        for (void* q : taken) {
            uintptr_t a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(q);
            ASSERT_TRUE(a + 24 <= b || b + 24 <= a) << "blocks overlap";
        }
        EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(p)).second);
        taken.push_back(p);
    }
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(taken[i])[23], static_cast<unsigned char>(i & 0xFF)) << i;
    // Given back, the last block is the next one taken; the general heap is not asked.
    void* last = taken.back();
    for (void* p : taken) Blocks::give(p);
    EXPECT_EQ(Blocks::take(), last);
    Blocks::give(last);
    Blocks::give(nullptr);
}

TEST(SmallBlocks, EachThreadTakesFromItsOwnLists) {
    void* mine = Blocks::take();
    Blocks::give(mine);
    void* theirs = nullptr;
    std::thread other([&theirs] { theirs = Blocks::take(); });
    other.join();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(Blocks::take(), mine);
    // A block goes back to the lists of the thread that gives it.
    Blocks::give(theirs);
    EXPECT_EQ(Blocks::take(), theirs);
    Blocks::give(theirs);
    Blocks::give(mine);
}

}  // namespace

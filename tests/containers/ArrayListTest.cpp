/*
 * Exercises ArrayList's growth, index-based removal, searching, sorting and iteration, then its
 * behaviour at the largest 16-bit count. Each test builds its own lists, so the tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include "base/ArrayList.h"

namespace {
int ascending(const void* a, const void* b) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); }
}  // namespace

TEST(ArrayList, GrowsByFourSlotsAndKeepsOrder) {
    ArrayList<int> empty(0);
    EXPECT_EQ(empty.getCapacity(), 0);
    empty.add(1);
    EXPECT_EQ(empty.getCapacity(), 4);

    ArrayList<int> list(4);
    for (int i = 0; i < 5; ++i) list.add(i * 10);
    // The fifth element does not fit the initial four slots, so one step of four is added rather
    // than a doubling.
    EXPECT_EQ(list.getCapacity(), 8);
    ASSERT_EQ(list.getCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.get(i), i * 10);
}

TEST(ArrayList, RemoveAndContains) {
    ArrayList<int> list(4);
    for (int v : {1, 2, 3}) list.add(v);
    // remove takes an index, not a value. Index 3 equals the count and is ignored, so the value 3
    // is still there.
    list.remove(3);
    EXPECT_EQ(list.getCount(), 3);
    list.remove(2);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.getCapacity(), 4);
    list.remove(0);
    EXPECT_EQ(list.get(0), 2);
    // The remaining 2 sits at index 0: a search from 0 finds it and one from 1 does not. An upper
    // bound of 100, past the count, is accepted.
    EXPECT_TRUE(list.contains(2, 0, 100));
    EXPECT_FALSE(list.contains(2, 1, 100));
    // With true the value already present is not added again; with false it is added regardless.
    list.addUnlessPresent(2, true);
    EXPECT_EQ(list.getCount(), 1);
    list.addUnlessPresent(2, false);
    EXPECT_EQ(list.getCount(), 2);
}

TEST(ArrayList, SortAndIterate) {
    ArrayList<int> list(0);
    for (int v : {5, 1, 4}) list.add(v);
    list.sort(ascending);
    ArrayListIterator<int> it(&list, 0);
    std::vector<int> seen;
    for (it.reset(); !it.isEnd(); it.next()) seen.push_back(it.current());
    EXPECT_EQ(seen, (std::vector<int>{1, 4, 5}));

    ArrayList<int> none(0);
    ArrayListIterator<int> atEnd(&none, 0);
    EXPECT_TRUE(atEnd.isEnd());
}

TEST(ArrayList, RefusesToWrapItsCount) {
    // Growth goes from 65530 to 65534 and is then cut to 65535. isFull stays false at that count
    // and turns true only once an add has been refused.
    ArrayList<uint8_t> list(65530);
    for (uint32_t i = 0; i < 65535; ++i) list.add(1);
    EXPECT_EQ(list.getCapacity(), 65535);
    EXPECT_EQ(list.getCount(), 65535);
    EXPECT_FALSE(list.isFull());
    list.add(2);
    EXPECT_EQ(list.getCount(), 65535);
    EXPECT_TRUE(list.isFull());
}

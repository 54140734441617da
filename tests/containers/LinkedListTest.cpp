#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LinkedList.h"

namespace {
template <typename T>
std::vector<T> items(const LinkedList<T>& l) {
    std::vector<T> v;
    for (auto it = l.begin(); !it.isEnd(); ++it) v.push_back(*it);
    return v;
}
}  // namespace

TEST(LinkedList, InsertAtEndReturnsFirstEqual) {
    LinkedList<int> l;
    l.pushBack(5);
    l.pushBack(7);
    auto pos = l.insert(5, l.end());
    EXPECT_EQ(items(l), (std::vector<int>{5, 7, 5}));
    EXPECT_EQ(pos, l.begin());
}

TEST(LinkedList, EraseMissingValueLeavesListAndClearsFlag) {
    LinkedList<int> l;
    l.pushBack(1);
    l.find(1);
    EXPECT_TRUE(l.wasFound());
    for (int missing : {9, 0}) {
        l.erase(missing);
        EXPECT_EQ(l.size(), 1u);
        EXPECT_FALSE(l.wasFound());
    }
}

TEST(LinkedList, AtExtendsWithDefaults) {
    LinkedList<int> l;
    l.at(3) = 4;
    EXPECT_EQ(items(l), (std::vector<int>{0, 0, 0, 4}));
    EXPECT_EQ(l.itemAt(9), 0);
    EXPECT_EQ(l.size(), 4u);
}

TEST(LinkedList, AssignKeepsOrderAndEndValueIsDetached) {
    LinkedList<std::string> a, b;
    for (auto s : {"x", "y", "z"}) a.pushBack(s);
    for (auto s : {"1", "2", "3", "4", "5"}) b.pushBack(s);
    b = a;
    EXPECT_EQ(items(b), (std::vector<std::string>{"x", "y", "z"}));
    b = b;
    EXPECT_EQ(b.size(), 3u);

    LinkedList<int> empty;
    *empty.end() = 42;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(*empty.begin(), 0);
}

TEST(LinkedList, ClearOfEqualElementsEmptiesIt) {
    LinkedList<int> l;
    for (int i = 0; i < 4; ++i) l.pushBack(3);
    l.clear();
    EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(l.size(), 0u);
    l.pushFront(2);
    l.pushFront(1);
    EXPECT_EQ(l.popFront(), 1);
    EXPECT_EQ(items(l), (std::vector<int>{2}));
}

/*
 * Checks LinkedList through its contents, its size and the iterators it returns. The items helper
 * copies a list into a vector, so order and values are compared together. Inserting, erasing by
 * value, index access, copying and moving are covered, including empty lists and self-assignment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LinkedList.h"

namespace {
// Walks until isEnd instead of comparing with end(), and leaves the list unchanged.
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
    // The new 5 is linked last, but the returned iterator points to the first element equal to it,
    // here the head.
    auto pos = l.insert(5, l.end());
    EXPECT_EQ(items(l), (std::vector<int>{5, 7, 5}));
    EXPECT_EQ(pos, l.begin());
}

TEST(LinkedList, EraseMissingValueLeavesListAndClearsFlag) {
    LinkedList<int> l;
    l.pushBack(1);
    // A successful find sets the flag first, so the checks below show that a failed erase clears
    // it.
    l.find(1);
    EXPECT_TRUE(l.wasFound());
    // 0 is also the value a default element holds, so erasing it must not match anything beyond
    // the real nodes.
    for (int missing : {9, 0}) {
        l.erase(missing);
        EXPECT_EQ(l.size(), 1u);
        EXPECT_FALSE(l.wasFound());
    }
}

TEST(LinkedList, AtExtendsWithDefaults) {
    LinkedList<int> l;
    // Writing index 3 of an empty list creates indices 0 to 2 with default values first. itemAt(9)
    // below also gives a default, but without extending the list.
    l.at(3) = 4;
    EXPECT_EQ(items(l), (std::vector<int>{0, 0, 0, 4}));
    EXPECT_EQ(l.itemAt(9), 0);
    EXPECT_EQ(l.size(), 4u);
}

TEST(LinkedList, AssignKeepsOrderAndEndValueIsDetached) {
    LinkedList<std::string> a, b;
    for (auto s : {"x", "y", "z"}) a.pushBack(s);
    for (auto s : {"1", "2", "3", "4", "5"}) b.pushBack(s);
    // The target is longer than the source, so its surplus elements have to go as well.
    b = a;
    EXPECT_EQ(items(b), (std::vector<std::string>{"x", "y", "z"}));
    b = b;
    EXPECT_EQ(b.size(), 3u);

    // The end position can be written to, but that adds no element, and a later begin() on the
    // empty list reads 0 and not the 42.
    LinkedList<int> empty;
    *empty.end() = 42;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(*empty.begin(), 0);
}

TEST(LinkedList, ClearOfEqualElementsEmptiesIt) {
    LinkedList<int> l;
    // With four equal values, clearing must remove each node and not stop at the first match.
    for (int i = 0; i < 4; ++i) l.pushBack(3);
    l.clear();
    EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(l.size(), 0u);
    l.pushFront(2);
    l.pushFront(1);
    EXPECT_EQ(l.popFront(), 1);
    EXPECT_EQ(items(l), (std::vector<int>{2}));
}

TEST(LinkedList, MovesTakeTheNodesAndLeaveTheSourceEmptyAndUsable) {
    LinkedList<std::string> a;
    for (auto s : {"x", "y", "z"}) a.pushBack(s);
    LinkedList<std::string> b(std::move(a));
    EXPECT_EQ(items(b), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(b.size(), 3u);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(a.size(), 0u);
    // The moved-from list has to accept new elements, not merely be destructible.
    a.pushBack("again");
    EXPECT_EQ(items(a), (std::vector<std::string>{"again"}));

    LinkedList<std::string> c;
    for (auto s : {"1", "2"}) c.pushBack(s);
    c = std::move(b);
    EXPECT_EQ(items(c), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(b.isEmpty());
    // Self-move through a second name for the same list. It must keep its three nodes, and the
    // pushBack after it shows that the end is still linked properly.
    LinkedList<std::string>& same = c;
    c = std::move(same);
    EXPECT_EQ(c.size(), 3u);
    c.pushBack("w");
    EXPECT_EQ(c.size(), 4u);
}

TEST(LinkedList, MovingInsertFindsWhatTheCopyingInsertFinds) {
    struct Case {
        std::vector<int> before;
        int value;
        int position;  // index of the node to link after, -1 the end, -2 no position
        std::vector<int> after;
        int found;  // index of the returned element, -1 the end
    };
    // With {5, 7}, inserting 9 after index 0 gives {5, 9, 7} and returns index 1. Inserting 5 at
    // the end returns index 0, the older equal element. Without a position nothing is inserted and
    // the end is returned.
    const Case cases[] = {
        {{5, 7}, 5, -1, {5, 7, 5}, 0}, {{5, 7}, 9, -1, {5, 7, 9}, 2}, {{5, 7}, 9, 0, {5, 9, 7}, 1},
        {{5, 7}, 7, 0, {5, 7, 7}, 1},  {{5, 7}, 9, -2, {5, 7}, -1},
    };
    for (const Case& c : cases) {
        LinkedList<int> copied, moved;
        for (int v : c.before) {
            copied.pushBack(v);
            moved.pushBack(v);
        }
        // Takes the list as a parameter because an iterator belongs to one list, so the copied and
        // the moved list each need their own. A default-built iterator stands for no position.
        auto at = [&c](LinkedList<int>& l) {
            if (c.position == -2) return LinkedList<int>::Iterator();
            if (c.position == -1) return l.end();
            auto it = l.begin();
            for (int i = 0; i < c.position; ++i) ++it;
            return it;
        };
        const int value = c.value;
        auto fromCopy = copied.insert(value, at(copied));
        // int(...) makes a temporary, which selects the moving insert; the named constant in the
        // call before it selects the copying one.
        auto fromMove = moved.insert(int(c.value), at(moved));
        for (LinkedList<int>* l : {&copied, &moved}) EXPECT_EQ(items(*l), c.after) << c.value;
        auto expected = [&c](LinkedList<int>& l) {
            if (c.found < 0) return l.end();
            auto it = l.begin();
            for (int i = 0; i < c.found; ++i) ++it;
            return it;
        };
        EXPECT_EQ(fromCopy, expected(copied)) << c.value;
        EXPECT_EQ(fromMove, expected(moved)) << c.value;
    }
}

/*
 * Checks that functors bound to plain functions or to object members call the right target, and
 * that their comparison depends on what they are bound to. Small functions and a base class with
 * one overridden method serve as targets.
 */
#include <gtest/gtest.h>

#include "base/CBFunctor.h"

namespace {
int twice(int v) { return 2 * v; }
int thrice(int v) { return 3 * v; }
long sum(short a, int b) { return a + b; }

struct Base {
    virtual ~Base() {}
    virtual int value(int v) { return v; }
    int other(int v) { return -v; }
};
struct Derived : Base {
    int value(int v) override { return v + 100; }
};

// The signature differs from the int functions bound to it, so the argument and the result are
// converted on each call.
typedef CBFunctor1wRet<unsigned short, long> Creator;
typedef CBFunctor1wRet<int, int> IntFn;
}  // namespace

TEST(CBFunctor, PlainFunctionsCompareByTarget) {
    IntFn a = bindFunction<IntFn>(&twice);
    Creator b = bindFunction<Creator>(&twice);
    // The two functor types differ, so they are compared through their common base. Both hold the
    // same function and are therefore equal.
    EXPECT_TRUE(static_cast<CBFunctorBase&>(a) == b);
    EXPECT_NE(a, bindFunction<IntFn>(&thrice));
    // Empty functors equal each other but no bound one.
    EXPECT_EQ(IntFn(), IntFn());
    EXPECT_NE(IntFn(), a);
    EXPECT_TRUE(IntFn().isEmpty());
    EXPECT_EQ(a(21), 42);
    EXPECT_EQ(b(4), 8);
    auto two = bindFunction<CBFunctor2wRet<short, int, long>>(&sum);
    EXPECT_EQ(two(2, 3), 5);
}

TEST(CBFunctor, MembersCompareByObjectAndMember) {
    Derived d1, d2;
    IntFn v1 = bindMember<IntFn>(static_cast<Base*>(&d1), &Base::value);
    IntFn v2 = bindMember<IntFn>(static_cast<Base*>(&d2), &Base::value);
    IntFn o1 = bindMember<IntFn>(static_cast<Base*>(&d1), &Base::other);
    // Same member on different objects, then different members on the same object: either
    // difference makes the functors unequal.
    EXPECT_NE(v1, v2);
    EXPECT_NE(v1, o1);
    EXPECT_EQ(v1, bindMember<IntFn>(static_cast<Base*>(&d1), &Base::value));
    EXPECT_NE(v1, bindFunction<IntFn>(&twice));
    // Functors on plain functions sort before those on members, and checking both directions shows
    // that the order is strict.
    EXPECT_TRUE(bindFunction<IntFn>(&twice) < v1);
    EXPECT_FALSE(v1 < bindFunction<IntFn>(&twice));
    // A virtual member resolves to the override of the callee.
    EXPECT_EQ(v1(1), 101);
    // The slots start out empty, and assignment must carry over both the object and the member for
    // the call to give 102.
    IntFn slots[2];
    slots[1] = v1;
    EXPECT_EQ(slots[1](2), 102);
    EXPECT_EQ(o1(5), -5);
}

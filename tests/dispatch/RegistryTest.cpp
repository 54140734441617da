#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "command/TokenIds.h"
#include "dispatch/CpFactory.h"
#include "dispatch/CpSubFactory.h"

namespace {

struct Probe : CommandProcessor {
    explicit Probe(int t) : tag(t) {}
    int process(CpController*, CmdObject*) override { return tag; }
    int tag;
};
CommandProcessor* first(uint16_t) { return new Probe(1); }
CommandProcessor* second(uint16_t) { return new Probe(2); }
CommandProcessor* none(uint16_t) { return nullptr; }
CommandProcessor* onlyRaid(uint16_t type) { return type == 7 ? new Probe(7) : nullptr; }
uint16_t askedType = 0xFFFF;
CommandProcessor* recordType(uint16_t type) {
    askedType = type;
    return new Probe(0);
}

int tagOf(CommandProcessor* p) {
    int t = p ? p->process(nullptr, nullptr) : -1;
    delete p;
    return t;
}

struct Captured {
    std::string out, err;
};
template <typename F>
Captured capture(F f) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    Captured c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

}  // namespace

TEST(CpFactory, TwentyCreatorsPerVerbAndTheOverflowGoesToStandardError) {
    std::unique_ptr<CpFactory> f(new CpFactory());
    Captured c = capture([&] {
        for (int i = 0; i < 21; ++i) f->registerCreator(TOKEN_SHOW, bindFunction<CpCreator>(&first));
    });
    EXPECT_EQ(f->count(TOKEN_SHOW), 20);
    EXPECT_EQ(c.err, "Count 20 exceeded for token id 132\n");
    EXPECT_EQ(c.out, "");
}

TEST(CpFactory, FirstAnsweringCreatorWinsAndIsAskedWithTypeZero) {
    std::unique_ptr<CpFactory> f(new CpFactory());
    f->registerCreator(TOKEN_EXPORT, bindFunction<CpCreator>(&none));
    f->registerCreator(TOKEN_EXPORT, bindFunction<CpCreator>(&recordType));
    f->registerCreator(TOKEN_EXPORT, bindFunction<CpCreator>(&second));
    EXPECT_EQ(tagOf(f->createForVerb(TOKEN_EXPORT)), 0);
    EXPECT_EQ(askedType, 0);
    EXPECT_EQ(tagOf(f->createForVerb(TOKEN_SHOW)), -1);

    // Beyond the largest verb: refused on registration, nothing found.
    Captured c = capture([&] { f->registerCreator(960, bindFunction<CpCreator>(&first)); });
    EXPECT_NE(c.err, "");
    EXPECT_EQ(tagOf(f->createForVerb(960)), -1);
    EXPECT_EQ(tagOf(f->createForVerb(0xFFFF)), -1);
}

TEST(CpSubFactory, FourCreatorsPerIdAndIdsBelow255) {
    std::unique_ptr<CpSubFactory> f(new CpSubFactory());
    Captured c = capture([&] {
        for (int i = 0; i < 5; ++i) f->registerCreator(12, bindFunction<CpCreator>(&first));
        f->registerCreator(255, bindFunction<CpCreator>(&first));
    });
    EXPECT_EQ(f->count(12), 4);
    EXPECT_EQ(c.err, "Count 4 exceeded for token id 12\nTokenID 255 exceeded MAX_FIRST_OPTION_TOKENS\n");
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(f->isEmpty(255));
    EXPECT_TRUE(f->isEmpty(13));
    EXPECT_FALSE(f->isEmpty(12));
    EXPECT_EQ(tagOf(f->createFor(255, 0)), -1);
}

TEST(CpSubFactory, CreatorsAreAskedInOrderWithTheWrapperType) {
    std::unique_ptr<CpSubFactory> f(new CpSubFactory());
    f->registerCreator(20, bindFunction<CpCreator>(&onlyRaid));
    f->registerCreator(20, bindFunction<CpCreator>(&second));
    EXPECT_EQ(tagOf(f->createFor(20, 7)), 7);
    EXPECT_EQ(tagOf(f->createFor(20, 15)), 2);
    f->registerCreator(21, bindFunction<CpCreator>(&onlyRaid));
    EXPECT_EQ(tagOf(f->createFor(21, 0)), -1);
}

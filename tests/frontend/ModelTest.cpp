// Command-object model: defaults, per-controller copies, option queries, numeric readings, tokens.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "frontend/lexer/Token.h"
#include "frontend/lexer/TokenValueInt.h"
#include "frontend/lexer/TokenValueStr.h"
#include "frontend/parser/Tokenizer.h"

// Pins the basic behaviour of the command object, its options, the option query and the token
// classes, without parsing a line. A fresh object has fixed defaults, with 0xFFFF for no verb and
// 255 for no controller. Later tests build on that: copies for single controllers share the
// source's options, queries find options by id, and text values are read as numbers of several
// widths.
TEST(CmdObject, DefaultObject) {
    CmdObject command;
    EXPECT_EQ(command.getTokenId(), 0xFFFF);
    EXPECT_EQ(command.getCtrlIndex(), 255);
    EXPECT_EQ(command.getObjectKind(), 0);
    EXPECT_EQ(command.getSubTokenId(), 0);
    EXPECT_EQ(command.getOutputFormat(), 2);
    EXPECT_EQ(command.getPageLength(), 0);
    EXPECT_FALSE(command.isNewSyntax());
    EXPECT_EQ(command.getKeyValueList()->size(), 0u);
}

TEST(CmdObject, PerControllerCopySharesOptionsAndDropsPageLength) {
    // These options live on the stack and are added by plain pointer, so neither command object
    // may free them.
    KeyValue a(540, "0"), b(132, "");
    CmdObject* source = new CmdObject();
    source->setTokenId(132);
    source->setSubTokenId(12);
    source->setObjectKind(1);
    source->setOutputFormat(1);
    source->setPageLength(30);
    // 7 rather than 1 shows that a nonzero value counts as new syntax.
    source->setNewSyntax(7);
    source->getKeyValueList()->add(&a);
    source->getKeyValueList()->add(&b);

    CmdObject* copy = new CmdObject(*source, 3);
    EXPECT_EQ(copy->getCtrlIndex(), 3);
    EXPECT_EQ(copy->getTokenId(), 132);
    EXPECT_EQ(copy->getSubTokenId(), 12);
    EXPECT_EQ(copy->getObjectKind(), 1);
    EXPECT_EQ(copy->getOutputFormat(), 1);
    EXPECT_TRUE(copy->isNewSyntax());
    // The page length is the one setting here that isn't carried over: the source has 30, the copy
    // starts at 0.
    EXPECT_EQ(copy->getPageLength(), 0);
    ASSERT_EQ(copy->getKeyValueList()->size(), 2u);
    EXPECT_EQ(copy->getKeyValueList()->at(0), &a);
    EXPECT_EQ(copy->getKeyValueList()->at(1), &b);

    delete copy;
    // Deleting the copy must leave the source's list and its options intact.
    ASSERT_EQ(source->getKeyValueList()->size(), 2u);
    EXPECT_EQ(source->getKeyValueList()->at(0)->getValue(), "0");
    delete source;
}

// Owned options stay with the copies when the source goes first, and are freed with the
// last of them (the run is leak-checked); the copies keep the source's order.
TEST(CmdObject, OwnedOptionsLiveAsLongAsTheLastCopy) {
    CmdObject* source = new CmdObject();
    source->addOption(std::make_unique<KeyValue>(540, "0"));
    source->addOption(std::make_unique<KeyValue>(540, "3"));
    CmdObject* first = new CmdObject(*source, 0);
    CmdObject* second = new CmdObject(*source, 3);
    // The source goes first on purpose: the remaining copies have to keep the options alive
    // without it, and the last one is read after its sibling is gone too.
    delete source;
    delete first;
    ASSERT_EQ(second->getKeyValueList()->size(), 2u);
    EXPECT_EQ(second->getKeyValueList()->at(0)->getValue(), "0");
    EXPECT_EQ(second->getKeyValueList()->at(1)->getValue(), "3");
    delete second;
}

TEST(KeyValueQuery, CountAndNthMatch) {
    KeyValue v1(663, "1"), c(540, "0"), v2(663, "2"), v3(663, "3");
    LinkedList<KeyValue*> list;
    KeyValueQuery empty(&list);
    EXPECT_EQ(empty.count(663), 0u);
    EXPECT_EQ(empty.get(663, 0), nullptr);

    list.add(&v1);
    list.add(&c);
    list.add(&v2);
    list.add(&v3);
    // A new query is built after the additions, so the test doesn't depend on whether an existing
    // query would notice them.
    KeyValueQuery query(&list);
    EXPECT_EQ(query.size(), 4u);
    EXPECT_EQ(query.count(663), 3u);
    EXPECT_EQ(query.count(12), 0u);
    // Matches are numbered from 0 and other ids are skipped, so index 2 of 663 is v3 although it
    // is fourth in the list. An index past the last match gives null. getAt() counts all options
    // instead.
    EXPECT_EQ(query.get(663, 2), &v3);
    EXPECT_EQ(query.get(663, 3), nullptr);
    EXPECT_EQ(query.getAt(1), &c);
}

// The text is limited to the int range first, and the narrow readings then keep the low bits. 705
// is 2 * 256 + 193, so it reads as 193 in 8 bits. INT_MAX has its low bits set and gives 255 and
// 65535, while INT_MIN gives 0 for both. Leading blanks and a sign are accepted, reading stops at
// the first other character, and text without digits is 0.
TEST(KeyValue, NumericReadingsAsAtoiWithoutOverflow) {
    struct Case {
        const char* text;
        int asInt;
        uint8_t asUChar;
        uint16_t asUShort;
    } cases[] = {
        {"705", 705, 193, 705},
        {"-1", -1, 255, 65535},
        {"12abc", 12, 12, 12},
        {"", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"  +42", 42, 42, 42},
        {"007", 7, 7, 7},
        {"99999999999999999999", INT_MAX, 255, 65535},
        {"-99999999999999999999", INT_MIN, 0, 0},
    };
    for (const Case& c : cases) {
        KeyValue option(1, c.text);
        EXPECT_EQ(option.getIntValue(), c.asInt) << c.text;
        EXPECT_EQ(option.getSIntValue(), c.asInt) << c.text;
        EXPECT_EQ(option.getUCharValue(), c.asUChar) << c.text;
        EXPECT_EQ(option.getUShortValue(), c.asUShort) << c.text;
    }
    EXPECT_EQ(KeyValue(1, "705").getUIntValue(), 705u);
}

// Values one past the upper limit and far below the lower one stick at INT64_MAX and INT64_MIN
// instead of wrapping round. A word such as "REMAINING" reads as 0, so a caller can't tell it from
// a typed 0 by the number alone.
TEST(KeyValue, SixtyFourBitReadingSaturatesAtItsLimits) {
    struct Case {
        const char* text;
        int64_t value;
    } cases[] = {
        {"21474836480", 21474836480LL},  // a size of 10 TB in 512-byte blocks
        {"REMAINING", 0},
        {" -7x", -7},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const Case& c : cases) {
        KeyValue option(1, c.text);
        EXPECT_EQ(option.getInt64Value(), c.value) << c.text;
        EXPECT_EQ(option.getLongLongValue(), c.value) << c.text;
    }
}

TEST(Token, ValuesAndOwnership) {
    TokenValueInt number(-5);
    EXPECT_EQ(number.toString(), "-5");
    TokenValueStr text("wb");
    std::string copy = text.toString();
    copy[0] = 'x';
    EXPECT_EQ(text.getText(), "wb");

    // The token takes over the value made with new; the test deletes nothing itself.
    Token token(368, new TokenValueStr("wb"));
    EXPECT_FALSE(token.isUsed());
    token.setUsed(1);
    EXPECT_TRUE(token.isUsed());
    EXPECT_EQ(token.getValue()->toString(), "wb");
}

// Destroying a tokenizer that was not given a line must work with a null token list.
TEST(Tokenizer, UnusedTokenizerFreesNothing) {
    Tokenizer tokenizer;
    EXPECT_FALSE(tokenizer.didFallBack());
    EXPECT_EQ(tokenizer.getTokens(), nullptr);
}

// The old-syntax parser registry and the version/help parser it fronts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/legacy/AppVersionParsedObject.h"
#include "frontend/legacy/AppVersionParser.h"
#include "frontend/legacy/LegacyParsers.h"
#include "frontend/legacy/ParserFactory.h"
#include "frontend/lexer/TokenValueInt.h"
#include "frontend/lexer/TokenValueStr.h"

namespace {

const uint16_t kAppVersion = 1;
const uint16_t kHelp = 135;
const uint16_t kLegacyWord = 195;
const uint16_t kAlphanum = 342;
const uint16_t kAdapter = 351;
const uint16_t kAllAdapters = 352;
const uint16_t kNumber = 353;

// A token list as the scanner would leave it: words as texts, numbers as integers.
class Tokens {
public:
    Tokens& word(uint16_t id, const char* text) {
        list.add(new Token(id, new TokenValueStr(text)));
        return *this;
    }
    Tokens& number(int32_t value) {
        list.add(new Token(kNumber, new TokenValueInt(value)));
        return *this;
    }
    ~Tokens() {
        for (uint16_t i = 0; i < list.getCount(); ++i) {
            delete list.get(i);
        }
    }
    ArrayList<Token*> list;
};

struct Parsed {
    std::vector<int> controllers;
    std::vector<std::string> arguments;
    std::vector<int> verbs;
};

Parsed parse(uint16_t firstToken, Tokens& tokens) {
    Parser* parser = AppVersionParser::create(firstToken);
    ArrayList<ParsedObject*>* objects = parser->parse(&tokens.list);
    Parsed parsed;
    for (uint16_t i = 0; i < objects->getCount(); ++i) {
        AppVersionParsedObject* object = static_cast<AppVersionParsedObject*>(objects->get(i));
        parsed.controllers.push_back(object->getCtrlIndex());
        parsed.arguments.push_back(object->getArgument());
        parsed.verbs.push_back(object->getTokenId());
        delete object;
    }
    delete objects;
    delete parser;
    return parsed;
}

TEST(ParserFactory, RegistrationFillsTheVersionAndHelpSlotsOnce) {
    ParserFactory* factory = ParserFactory::getInstance();
    registerLegacyParsers();
    const ParserFactory::Creator version = factory->getCreator(kAppVersion);
    ASSERT_FALSE(version.isEmpty());
    for (uint16_t slot = 0; slot < ParserFactory::kSlots; ++slot) {
        bool served = slot == 1 || slot == 135 || slot == 156 || slot == 165 || slot == 195;
        EXPECT_EQ(served, factory->getCreator(slot) == version) << "slot " << slot;
        EXPECT_EQ(!served, factory->getCreator(slot).isEmpty()) << "slot " << slot;
    }

    // A second registration in the same run stores nothing.
    factory->registerCreator(kAppVersion, ParserFactory::Creator());
    registerLegacyParsers();
    EXPECT_TRUE(factory->getCreator(kAppVersion).isEmpty());
    factory->registerCreator(kAppVersion, version);

    // Out-of-range and empty slots create nothing; a registered one creates its parser.
    EXPECT_EQ(nullptr, factory->create(255));
    EXPECT_EQ(nullptr, factory->create(0));
    factory->registerCreator(300, version);
    EXPECT_TRUE(factory->getCreator(300).isEmpty());
    Parser* parser = factory->create(kHelp);
    ASSERT_NE(nullptr, parser);
    EXPECT_EQ(kHelp, parser->getFirstToken());
    delete parser;
}

TEST(ParserFactory, VersionCommandNamesEachControllerOnce) {
    Tokens list;
    list.word(kAppVersion, "v").word(kAdapter, "-a").number(0).number(2).number(0);
    EXPECT_EQ((std::vector<int>{0, 2}), parse(kAppVersion, list).controllers);

    Tokens all;
    all.word(kAppVersion, "v").word(kAllAdapters, "-aALL");
    EXPECT_EQ((std::vector<int>{252}), parse(kAppVersion, all).controllers);

    Tokens none;
    none.word(kAppVersion, "v");
    EXPECT_EQ((std::vector<int>{255}), parse(kAppVersion, none).controllers);
}

TEST(ParserFactory, AdapterNumbersAboveTheLimitStopTheWalk) {
    // 256 would narrow to adapter 0.
    for (int32_t bad : {251, 256}) {
        Tokens list;
        list.word(kAppVersion, "v").word(kAdapter, "-a").number(1).number(bad);
        EXPECT_EQ((std::vector<int>{1}), parse(kAppVersion, list).controllers) << bad;
    }
}

TEST(ParserFactory, HelpCommandTakesItsTopic) {
    Tokens topic;
    topic.word(kHelp, "help").word(kLegacyWord, "legacy").word(kAlphanum, "-AdpAllInfo");
    Parsed withTopic = parse(kHelp, topic);
    EXPECT_EQ((std::vector<std::string>{"-AdpAllInfo"}), withTopic.arguments);
    EXPECT_EQ((std::vector<int>{kHelp}), withTopic.verbs);
    EXPECT_EQ((std::vector<int>{0}), withTopic.controllers);

    Tokens bare;
    bare.word(kHelp, "help");
    EXPECT_EQ((std::vector<std::string>{"default"}), parse(kHelp, bare).arguments);
}

}  // namespace

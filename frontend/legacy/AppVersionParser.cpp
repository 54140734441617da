// The old-syntax parser of the version word and the help words.
#include "frontend/legacy/AppVersionParser.h"

#include "frontend/legacy/AppVersionParsedObject.h"
#include "frontend/model/TokenValueStr.h"

namespace {

// Legacy numbers: the version word, the help words, "LEGACY" and the tokens after them.
const uint16_t kAppVersion = 1;
const uint16_t kHelp = 135;
const uint16_t kHelpShort = 156;
const uint16_t kQuestionMark = 165;
const uint16_t kLegacy = 195;
const uint16_t kAlphanumConstant = 342;
const uint16_t kAdapter = 351;
const uint16_t kAllAdapters = 352;

bool isVersionOrHelp(uint16_t id)
{
    return id == kAppVersion || id == kHelp || id == kHelpShort || id == kQuestionMark;
}

}  // namespace

AppVersionParser::AppVersionParser(uint16_t firstToken) : Parser(firstToken)
{
    ownTokens = new ArrayList<Token*>(4);
    ownTokens->add(new Token(kAppVersion, new TokenValueStr("v")));
    const uint16_t served[] = {kAppVersion, kHelp, kHelpShort, kQuestionMark};
    for (uint16_t token : served) {
        registerHandler(token, bindMember<Handler>(this, &AppVersionParser::versionHelpHandler));
    }
}

AppVersionParser::~AppVersionParser() {}

Parser* AppVersionParser::create(unsigned short firstToken)
{
    return new AppVersionParser(firstToken);
}

ArrayList<unsigned short>* AppVersionParser::getTokenIdList()
{
    ArrayList<unsigned short>* ids = new ArrayList<unsigned short>(4);
    ids->add(kAppVersion);
    ids->add(kHelp);
    ids->add(kHelpShort);
    ids->add(kQuestionMark);
    ids->add(kLegacy);
    return ids;
}

int AppVersionParser::versionHelpHandler(ArrayList<Token*>* tokens, unsigned char position)
{
    Token* token = tokens->get(position);
    if (!isVersionOrHelp(token->getId())) {
        return -1;
    }
    token->setUsed(1);
    uint16_t next = position + 1;
    if (next >= tokens->getCount()) {
        return -1;
    }
    while (next < tokens->getCount() && tokens->get(next)->getId() == kLegacy) {
        tokens->get(next)->setUsed(1);
        ++next;
    }
    if (next >= tokens->getCount()) {
        return 0;
    }
    Token* after = tokens->get(next);
    if (after->getId() == kAdapter || after->getId() == kAllAdapters) {
        return 0;  // left for the adapter handlers
    }
    if (after->getId() == kAlphanumConstant) {
        argument = after->getValue() ? after->getValue()->toString() : std::string();
        after->setUsed(1);
        return 0;
    }
    return -1;
}

ArrayList<ParsedObject*>* AppVersionParser::parse(ArrayList<Token*>* tokens)
{
    int result = dispatch(tokens);
    ArrayList<ParsedObject*>* parsed = new ArrayList<ParsedObject*>(4);
    if (getFirstToken() == kAppVersion) {
        ArrayList<unsigned char>& controllers = getControllers();
        if (controllers.getCount() == 0) {
            parsed->add(new AppVersionParsedObject(kAppVersion, argument, ParsedObject::kNoController));
        }
        for (uint16_t i = 0; i < controllers.getCount(); ++i) {
            parsed->add(new AppVersionParsedObject(kAppVersion, argument, controllers.get(i)));
        }
        return parsed;
    }
    if (result == -1) {
        argument = "default";
    }
    parsed->add(new AppVersionParsedObject(getFirstToken(), argument, 0));
    return parsed;
}

// The old-syntax parser of the version word and the help words.
#include "frontend/legacy/AppVersionParser.h"

#include "command/TokenIds.h"
#include "frontend/legacy/AppVersionParsedObject.h"
#include "frontend/lexer/TokenValueStr.h"

AppVersionParser::AppVersionParser(uint16_t firstToken) : Parser(firstToken) {
    ownTokens = new ArrayList<Token*>(4);
    ownTokens->add(new Token(TOKEN_APPVERSION, new TokenValueStr("v")));
    for (uint16_t token : kVersionHelpVerbs) {
        registerHandler(token, bindMember<Handler>(this, &AppVersionParser::versionHelpHandler));
    }
}

AppVersionParser::~AppVersionParser() {}

Parser* AppVersionParser::create(unsigned short firstToken) { return new AppVersionParser(firstToken); }

ArrayList<unsigned short>* AppVersionParser::getTokenIdList() {
    ArrayList<unsigned short>* ids = new ArrayList<unsigned short>(4);
    for (uint16_t verb : kVersionHelpVerbs) ids->add(verb);
    ids->add(TOKEN_LEGACY);
    return ids;
}

int AppVersionParser::versionHelpHandler(ArrayList<Token*>* tokens, unsigned char position) {
    Token* token = tokens->get(position);
    if (!isVersionHelpVerb(token->getId())) {
        return -1;
    }
    token->setUsed(1);
    uint16_t next = position + 1;
    if (next >= tokens->getCount()) {
        return -1;
    }
    while (next < tokens->getCount() && tokens->get(next)->getId() == TOKEN_LEGACY) {
        tokens->get(next)->setUsed(1);
        ++next;
    }
    if (next >= tokens->getCount()) {
        return 0;
    }
    Token* after = tokens->get(next);
    if (after->getId() == TOKEN_ADAPTER || after->getId() == TOKEN_ALL_ADAPTER) {
        return 0;  // left for the adapter handlers
    }
    if (after->getId() == TOKEN_ALPHANUM_CONSTANT) {
        argument = after->getValue() ? after->getValue()->toString() : std::string();
        after->setUsed(1);
        return 0;
    }
    return -1;
}

ArrayList<ParsedObject*>* AppVersionParser::parse(ArrayList<Token*>* tokens) {
    int result = dispatch(tokens);
    ArrayList<ParsedObject*>* parsed = new ArrayList<ParsedObject*>(4);
    if (getFirstToken() == TOKEN_APPVERSION) {
        ArrayList<unsigned char>& controllers = getControllers();
        if (controllers.getCount() == 0) {
            parsed->add(new AppVersionParsedObject(TOKEN_APPVERSION, argument, ParsedObject::kNoController));
        }
        for (uint16_t i = 0; i < controllers.getCount(); ++i) {
            parsed->add(new AppVersionParsedObject(TOKEN_APPVERSION, argument, controllers.get(i)));
        }
        return parsed;
    }
    if (result == -1) {
        argument = "default";
    }
    parsed->add(new AppVersionParsedObject(getFirstToken(), argument, 0));
    return parsed;
}

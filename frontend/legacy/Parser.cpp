// Handler table and token walk shared by the old-syntax parsers.
#include "frontend/legacy/Parser.h"

#include "command/TokenIds.h"
#include "frontend/lexer/TokenValueInt.h"
#include "output/ConsoleCatalogue.h"
#include "output/CtMessage.h"

namespace {

// Positions are 8-bit; the walk ends before they would wrap.
const uint16_t kMaxPositions = 256;

int32_t numberOf(Token* token) {
    TokenValueInt* number = dynamic_cast<TokenValueInt*>(token->getValue());
    return number ? number->getIntValue() : 0;
}

}  // namespace

Parser::Parser(uint16_t firstToken)
    : ownTokens(nullptr),
      handlerCount(0),
      controllers(4),
      firstToken(firstToken),
      defaultHandler(bindMember<Handler>(this, &Parser::unexpectedParameterHandler)) {
    registerHandler(firstToken, bindMember<Handler>(this, &Parser::firstTokenHandler));
    registerHandler(TOKEN_ADAPTER, bindMember<Handler>(this, &Parser::adapterHandler));
    registerHandler(TOKEN_ALL_ADAPTER, bindMember<Handler>(this, &Parser::allAdaptersHandler));
}

Parser::~Parser() {
    if (ownTokens != nullptr) {
        for (uint16_t i = 0; i < ownTokens->getCount(); ++i) {
            delete ownTokens->get(i);
        }
        delete ownTokens;
    }
}

void Parser::registerHandler(uint16_t token, const Handler& handler) {
    if (handlerCount >= kMaxHandlers) {
        return;
    }
    handlers[handlerCount].token = token;
    handlers[handlerCount].handler = handler;
    ++handlerCount;
}

Parser::Handler Parser::findHandler(uint16_t token) const {
    for (int i = handlerCount - 1; i >= 0; --i) {
        if (handlers[i].token == token) {
            return handlers[i].handler;
        }
    }
    return defaultHandler;
}

int Parser::dispatch(ArrayList<Token*>* tokens) {
    if (tokens == nullptr) {
        return 0;
    }
    int result = 0;
    for (uint16_t i = 0; i < tokens->getCount() && i < kMaxPositions; ++i) {
        Token* token = tokens->get(i);
        if (token->isUsed()) {
            continue;
        }
        result = findHandler(token->getId())(tokens, static_cast<unsigned char>(i));
        if (result != 0) {
            break;
        }
    }
    return result;
}

int Parser::firstTokenHandler(ArrayList<Token*>* tokens, unsigned char position) {
    Token* token = tokens->get(position);
    if (token->getId() != firstToken) {
        return -1;
    }
    token->setUsed(1);
    return 0;
}

int Parser::adapterHandler(ArrayList<Token*>* tokens, unsigned char position) {
    Token* token = tokens->get(position);
    if (token->getId() != TOKEN_ADAPTER) {
        return -1;
    }
    token->setUsed(1);
    for (uint16_t i = position + 1; i < tokens->getCount(); ++i) {
        Token* number = tokens->get(i);
        if (number->getId() != TOKEN_NUMBER) {
            break;
        }
        // Checked before narrowing, so that 256 cannot pass as adapter 0.
        int32_t adapter = numberOf(number);
        if (adapter < 0 || adapter > ParsedObject::kLastController) {
            printMessage(MSG_STRING, "Invalid Adapter number.\n");
            return -1;
        }
        controllers.addUnlessPresent(static_cast<unsigned char>(adapter), true);
        number->setUsed(1);
    }
    return 0;
}

int Parser::allAdaptersHandler(ArrayList<Token*>* tokens, unsigned char position) {
    Token* token = tokens->get(position);
    if (token->getId() != TOKEN_ALL_ADAPTER) {
        return -1;
    }
    controllers.add(ParsedObject::kAllControllers);
    token->setUsed(1);
    return 0;
}

int Parser::unexpectedParameterHandler(ArrayList<Token*>* tokens, unsigned char position) {
    Token* token = tokens->get(position);
    if (token->getId() == TOKEN_NUMBER) {
        printMessage(MSG_UNEXPECTED_PARAM_NUM, numberOf(token));
    } else {
        std::string text = token->getValue() ? token->getValue()->toString() : std::string();
        printMessage(MSG_UNEXPECTED_PARAM_STR, text.c_str());
    }
    return 0;
}

// Base of the old-syntax parsers: walks a token list and hands each token to its handler.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "base/CBFunctor.h"
#include "command/ParsedObject.h"
#include "frontend/lexer/Token.h"

class Parser {
public:
    // Handler result: 0 handled, go on; -1 stop.
    typedef CBFunctor2wRet<ArrayList<Token*>*, unsigned char, int> Handler;

    static const uint8_t kMaxHandlers = 40;

    explicit Parser(uint16_t firstToken);
    virtual ArrayList<ParsedObject*>* parse(ArrayList<Token*>* tokens) = 0;
    virtual ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // A handler beyond the 40th is not kept.
    void registerHandler(uint16_t token, const Handler& handler);
    // The most recently registered handler for the number, else the default handler.
    Handler findHandler(uint16_t token) const;
    // Calls the handler of every token not yet used; the first result other than 0 ends it.
    int dispatch(ArrayList<Token*>* tokens);

    uint16_t getFirstToken() const { return firstToken; }
    ArrayList<unsigned char>& getControllers() { return controllers; }

protected:
    int firstTokenHandler(ArrayList<Token*>* tokens, unsigned char position);
    int adapterHandler(ArrayList<Token*>* tokens, unsigned char position);
    int allAdaptersHandler(ArrayList<Token*>* tokens, unsigned char position);
    int unexpectedParameterHandler(ArrayList<Token*>* tokens, unsigned char position);

    ArrayList<Token*>* ownTokens;

private:
    struct HandlerEntry {
        uint16_t token;
        Handler handler;
    };

    uint8_t handlerCount;
    HandlerEntry handlers[kMaxHandlers];
    ArrayList<unsigned char> controllers;
    uint16_t firstToken;
    Handler defaultHandler;
};

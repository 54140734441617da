// Runs the parse driver for one line, falling back to the general-help line.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "command/CmdObject.h"
#include "frontend/lexer/Token.h"

class Tokenizer {
public:
    Tokenizer() : fellBack(0), tokens(nullptr) {}
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;
    virtual ~Tokenizer();

    // The token list of the accepted line (or of the help line), or null.
    ArrayList<Token*>* tokenize(const char* line, CmdObject* command);
    bool didFallBack() const { return fellBack != 0; }
    ArrayList<Token*>* getTokens() const { return tokens; }

    static const char* const kGeneralHelpLine;

private:
    uint8_t fellBack;
    ArrayList<Token*>* tokens;
};

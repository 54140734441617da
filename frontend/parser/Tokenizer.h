// Runs the parse driver for one line, falling back to the general-help line.
#pragma once

#include <cstdint>
#include <memory>

#include "base/ArrayList.h"
#include "command/CmdObject.h"
#include "frontend/lexer/Token.h"

class Tokenizer {
public:
    Tokenizer() : fellBack(0) {}
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;
    virtual ~Tokenizer();

    // The token list of the accepted line (or of the help line), or null.
    ArrayList<Token*>* tokenize(const char* line, CmdObject* command);
    bool didFallBack() const { return fellBack != 0; }
    ArrayList<Token*>* getTokens() const { return tokens.get(); }

    static const char* const kGeneralHelpLine;

private:
    uint8_t fellBack;
    // Owns the list and its tokens.
    std::unique_ptr<ArrayList<Token*>> tokens;
};

// Runs the parse driver for one line, falling back to the general-help line.
#include "frontend/parser/Tokenizer.h"

#include "frontend/parser/ParseDriver.h"

const char* const Tokenizer::kGeneralHelpLine = "pleh ? ";

Tokenizer::~Tokenizer() {
    if (!tokens) return;
    for (ArrayListIterator<Token*> it(tokens.get()); !it.isEnd(); it.next()) delete it.current();
}

ArrayList<Token*>* Tokenizer::tokenize(const char* line, CmdObject* command) {
    tokens.reset(parseCommandLine(line, command));
    if (!tokens) {
        fellBack = 1;
        tokens.reset(parseCommandLine(kGeneralHelpLine, command));
    }
    return tokens.get();
}

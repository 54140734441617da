// Parse driver: the legacy pass, then the main grammar, over one command line.
#pragma once

#include "base/ArrayList.h"
#include "command/CmdObject.h"
#include "frontend/lexer/Token.h"

// The token list of the pass that accepted the line, or null. The text must
// stay alive until the call returns; the command object is filled by the main
// grammar (and keeps its partial work when the line is rejected).
ArrayList<Token*>* parseCommandLine(const char* text, CmdObject* command);

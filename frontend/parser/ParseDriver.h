// Parse driver: the legacy pass, then the main grammar, over one command line.
#pragma once

#include "frontend/model/ArrayList.h"
#include "frontend/model/CmdObject.h"
#include "frontend/model/Token.h"

// The token list of the pass that accepted the line, or null. The text must
// stay alive until the call returns; the command object is filled by the main
// grammar (and keeps its partial work when the line is rejected).
ArrayList<Token*>* parseCommandLine(const char* text, CmdObject* command);

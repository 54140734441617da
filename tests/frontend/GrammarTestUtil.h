// Test-only helpers: parse one line and dump the resulting command object.
#pragma once

#include <cstdint>
#include <string>

#include "command/CmdObject.h"

// TOKEN_* name of a token number, or the number itself.
std::string tokenName(uint16_t id);

// "verb=TOKEN_SHOW cpid=TOKEN_CPID_CTRL_INFO kind=1 format=2 page=0 | TOKEN_OBJ_CONTROLLER=0 ..."
std::string dumpCmdObject(const CmdObject& command);

struct ParseResult {
    bool accepted;       // the main grammar accepted the line
    std::string dump;    // the command object after the parse, accepted or not
    std::string output;  // what the parse printed (syntax-error messages)
};

// Parses an already normalised line into a fresh command object (drive-list
// state reset first); no help fallback.
ParseResult parseNormalized(const std::string& line);

// Normalises the line as typed (help mode off), then parses it.
ParseResult parseTyped(const std::string& line);

// The syntax-error output for a message: "\n" message "\n\n".
std::string errorOutput(const std::string& message);

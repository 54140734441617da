// The legacy recogniser: decides whether a line is a command of the old flag-style syntax.
#pragma once

#include "frontend/legacy/LegacyTokenSource.h"
#include "frontend/parser/LegacyParse.h"

// Highest token number the legacy grammar can declare; anything above is its undefined symbol.
constexpr int kLastLegacyToken = 536;

// Runs the legacy grammar over the tokens of one line; the result is a LegacyParseResult.
int runLegacyRecogniser(LegacyTokenSource& source);

// Maps a scanner token number to the number the generated parser reads.
int translateLegacyToken(int scannerToken);

// The grammar's name for a token number it reads ("TOKEN_..." for the declared ones, the
// generator's own text for the rest); null outside the parser's range.
const char* legacyGrammarTokenName(int parserToken);

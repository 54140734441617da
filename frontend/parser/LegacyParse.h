// The legacy pass that the parse driver runs before the main grammar.
#pragma once

// Results of parseLegacySyntax.
enum LegacyParseResult {
    kLegacyAccepted = 0,     // an old-style command
    kLegacyNotLegacy = -1,   // empty, or no old-style command begins like this
    kLegacySyntaxError = 1,  // begins like one but is not one
    kLegacyExhausted = 2,    // the parser's stack ran out
};

// Runs the legacy recogniser over the scanner instance (scanToken is its token
// source; the scanner is in old-syntax mode unless g_newSyntax is set).
int parseLegacySyntax(void* scanner);

// The recogniser's error hook: prints nothing, changes nothing.
void reportLegacySyntaxError(void* scanner, const char* message);

// Default legacy pass: declines every line until the legacy grammar replaces this file.
#include "frontend/parser/LegacyParse.h"

int parseLegacySyntax(void*) { return kLegacyNotLegacy; }

void reportLegacySyntaxError(void*, const char*) {}

// The two keyword tables the scanner searches, first matching row wins.
#pragma once

#include <cstdint>

#include "frontend/lexer/KeywordEntry.h"

// Scans for the main grammar.
extern const KeywordEntry newSyntaxKeywordTable[];
extern const uint32_t newSyntaxKeywordTableSize;

// Scans for the legacy grammar (rows in LegacyKeywordTable.cpp).
extern const KeywordEntry legacyKeywordTable[];
extern const uint32_t legacyKeywordTableSize;

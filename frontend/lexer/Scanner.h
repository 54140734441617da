// Scanner interface shared by both grammars and the parse driver.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "frontend/lexer/Token.h"

// Token list of the current scan; every recognised token is appended in input order.
extern ArrayList<Token*>* g_tokenList;
// Set for the main pass (never cleared): main keyword table and new-syntax rules.
extern bool g_newSyntax;

// Remembers the text (kept by reference) and starts a new token list sized by the text.
ArrayList<Token*>* startTokenList(const char* text);

// A scanner instance over the text given to the last startTokenList.
void* createScanner();
void destroyScanner(void* scanner);

// Next token number (0 at the end of input) and its text. The text stays valid
// until the scanner instance is destroyed; the end of input and an over-large
// number store nothing.
int scanToken(const char** value, void* scanner);

// Copies a text into the scanner instance's storage (valid as long as the instance).
const char* keepText(void* scanner, const char* text);

// Looks a word up in the table chosen by g_newSyntax; a miss gives TOKEN_UNKNOWN
// and leaves nextContext untouched.
void lookupKeyword(uint16_t context, const char* word, uint16_t* id, uint16_t* nextContext);

char* trimTrailingWhitespace(char* text);
char* trimLeadingWhitespace(char* text);
const char* skipLeadingDash(const char* text);

// Value of a scanned word, symbol or text.
#pragma once

#include <string>

#include "frontend/lexer/TokenValue.h"

class TokenValueStr : public TokenValue {
public:
    explicit TokenValueStr(const char* text) : text(text ? text : "") {}
    explicit TokenValueStr(const std::string& text) : text(text) {}
    std::string toString() const override { return text; }
    const std::string& getText() const { return text; }

private:
    std::string text;
};

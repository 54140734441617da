// Value of a scanned plain number.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/lexer/TokenValue.h"

class TokenValueInt : public TokenValue {
public:
    explicit TokenValueInt(int32_t value) : value(value) {}
    std::string toString() const override { return std::to_string(value); }
    int32_t getIntValue() const { return value; }

private:
    int32_t value;
};

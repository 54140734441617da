// One scanned token: its number, its owned value and the consumed mark.
#pragma once

#include <cstdint>

#include "frontend/lexer/TokenValue.h"

class Token {
public:
    Token(uint16_t id, TokenValue* value) : id(id), value(value), used(0) {}
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    virtual ~Token() { delete value; }

    uint16_t getId() const { return id; }
    TokenValue* getValue() const { return value; }
    bool isUsed() const { return used != 0; }
    void setUsed(uint8_t flag) { used = flag; }

private:
    uint16_t id;
    TokenValue* value;
    uint8_t used;
};

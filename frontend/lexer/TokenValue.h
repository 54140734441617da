// Abstract value of a scanned token.
#pragma once

#include <string>

class TokenValue {
public:
    virtual void reserved() {}
    virtual std::string toString() const = 0;
    virtual ~TokenValue() {}
};

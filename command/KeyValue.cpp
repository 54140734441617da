// One option of a parsed command: a token id with a text value.
#include "command/KeyValue.h"

#include <climits>
#include <cstdlib>

KeyValue::KeyValue(uint16_t tokenId, const char* value) : tokenId(tokenId), value(value ? value : "") {}

KeyValue::KeyValue(uint16_t tokenId, const std::string& value) : tokenId(tokenId), value(value) {}

int KeyValue::getIntValue() const { return textToInt(value.c_str()); }

int64_t KeyValue::getLongLongValue() const { return std::strtoll(value.c_str(), nullptr, 10); }

int KeyValue::textToInt(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            // Keep consuming digits; the value stays at the limit.
        }
    }
    return negative ? static_cast<int>(-magnitude) : static_cast<int>(magnitude);
}

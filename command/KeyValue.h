// One option of a parsed command: a token id with a text value.
#pragma once

#include <cstdint>
#include <string>

class KeyValue {
public:
    KeyValue(uint16_t tokenId, const char* value);
    KeyValue(uint16_t tokenId, const std::string& value);
    KeyValue(const KeyValue& other) = default;
    KeyValue& operator=(const KeyValue& other) = default;
    virtual ~KeyValue() {}

    uint16_t getTokenId() const { return tokenId; }
    std::string getValue() const { return value; }
    std::string getValueCopy() const { return value; }
    const char* getValueCStr() const { return value.c_str(); }

    // Reads the text as atoi does (blanks, sign, digits), saturating at the
    // 32-bit limits instead of overflowing.
    int getIntValue() const;
    int32_t getSIntValue() const { return getIntValue(); }
    uint32_t getUIntValue() const { return static_cast<uint32_t>(getIntValue()); }
    uint16_t getUShortValue() const { return static_cast<uint16_t>(getIntValue()); }
    uint8_t getUCharValue() const { return static_cast<uint8_t>(getIntValue()); }
    // The text as a signed 64-bit number (0 when it is none), saturating at the limits.
    int64_t getLongLongValue() const;
    int64_t getInt64Value() const { return getLongLongValue(); }
    const std::string& getValueRef() const { return value; }

    // The same reading for any text.
    static int textToInt(const char* text);

private:
    uint16_t tokenId;
    std::string value;
};

// A json scalar: its value and the format flag that tells the writers how to print it.
#pragma once

#include <cstdint>
#include <string>

namespace json {

// Flags: long 0 decimal, 1 hexadecimal in text; unsigned long long 2 an integer, any
// other value the bits of an IEEE-754 double; text 1 wrapped in text output.
template <typename T>
class TrivialType_T {
public:
    TrivialType_T() : value(), flag(0) {}
    TrivialType_T(const T& v) : value(v), flag(0) {}
    TrivialType_T(const T& v, int32_t f) : value(v), flag(f) {}

    const T& getValue() const { return value; }
    int32_t getFlag() const { return flag; }
    operator const T&() const { return value; }

private:
    T value;
    int32_t flag;
};

class Null {
public:
    bool operator==(const Null&) const { return true; }
};

typedef TrivialType_T<long> Integer;
typedef TrivialType_T<unsigned long long> UInt64;
typedef TrivialType_T<std::string> String;
typedef TrivialType_T<bool> Boolean;

// Flag values.
const int32_t kIntHex = 1;
const int32_t kUInt64Integer = 2;
const int32_t kUInt64Double = 0;
const int32_t kTextWrapped = 1;

// A 64-bit element that carries a double's bits (flag 0).
UInt64 doubleBits(double value);

}  // namespace json

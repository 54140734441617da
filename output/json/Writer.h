// The writer interface through which answer trees are printed, and its output helpers.
#pragma once

#include <cstddef>
#include <string>

#include "document/json/Json.h"

namespace json {

class Writer {
public:
    virtual ~Writer() {}
    virtual void write(const Object& value) = 0;
    virtual void write(const Array& value) = 0;
    virtual void write(const TrivialType_T<std::string>& value) = 0;
    virtual void write(const TrivialType_T<long>& value) = 0;
    virtual void write(const TrivialType_T<unsigned long long>& value) = 0;
    virtual void write(const TrivialType_T<bool>& value) = 0;
    virtual void write(const Null& value) = 0;
    virtual void write(const UnknownElement& value) = 0;

    // Each appends to the output sink. print and printf return the length appended
    // (0 for a null argument).
    int print(const char* text);
    int print(const std::string& text) { return print(text.c_str()); }
    __attribute__((format(printf, 2, 3))) int printf(const char* format, ...);
    void putChar(char c);
    void putChars(char c, size_t count);
    // Appends `length` bytes that hold no NUL, as they are.
    void printBytes(const char* text, size_t length);

    // Formatted results up to this length use the fixed work area; longer ones are
    // formatted on the heap so that nothing is cut.
    static const size_t kWorkArea = 4096;
};

}  // namespace json

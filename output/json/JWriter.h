// Writes answer trees as JSON text (RFC 8259).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "output/json/VisitingWriter.h"

namespace json {

class JWriter : public VisitingWriter {
public:
    JWriter() : depth(0), out(nullptr), put(nullptr), limit(nullptr) {}
    ~JWriter() override {}

    void write(const Object& value) override;
    void write(const Array& value) override;
    void write(const TrivialType_T<std::string>& value) override;
    void write(const TrivialType_T<long>& value) override;
    void write(const TrivialType_T<unsigned long long>& value) override;
    void write(const TrivialType_T<bool>& value) override;
    void write(const Null& value) override;
    void write(const UnknownElement& value) override;

    // The text as a JSON string literal, quotes included: control bytes and bytes that
    // are not part of a valid UTF-8 sequence are written as \u00XX escapes.
    static std::string quote(const std::string& text);

private:
    class Target;
    void emit(const Object& value);
    void emit(const Array& value);
    void emit(const TrivialType_T<std::string>& value);
    void emit(const TrivialType_T<long>& value);
    void emit(const TrivialType_T<unsigned long long>& value);
    void emit(const TrivialType_T<bool>& value);
    void emit(const Null& value);

    // Room for `count` more bytes at put.
    void reserve(size_t count) {
        if (static_cast<size_t>(limit - put) < count) grow(count);
    }
    void grow(size_t count);
    void emitBytes(const char* text, size_t length) {
        reserve(length);
        memcpy(put, text, length);
        put += length;
    }
    void emitQuoted(const char* text, size_t length);
    void indent();

    int32_t depth;
    // The text the write in progress goes to, null between writes. While writing, it is
    // sized past its content and put is the end of what was written; limit the end of its room.
    std::string* out;
    char* put;
    char* limit;
    // The whole text of a write whose output has no answer buffer, its capacity kept.
    std::string scratch;
};

}  // namespace json

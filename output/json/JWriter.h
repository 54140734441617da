// Writes answer trees as JSON text (RFC 8259).
#pragma once

#include <cstdint>
#include <string>

#include "output/json/VisitingWriter.h"

namespace json {

class JWriter : public VisitingWriter {
public:
    JWriter() : depth(0), out(nullptr) {}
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
    // quote of text[0, length), appended to out.
    static void appendQuoted(std::string& out, const char* text, size_t length);

private:
    class Target;
    void indent(std::string& text);
    int32_t depth;
    // Where the pieces of the write in progress go; null between writes.
    std::string* out;
    // The whole text of a write whose output has no answer buffer, its capacity kept.
    std::string scratch;
};

}  // namespace json

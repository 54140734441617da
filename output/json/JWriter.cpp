// JSON text of answer trees.
#include "output/json/JWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace json {

namespace {

bool skippedInJson(const std::string& name) {
    return name == kLegacyMessage || name == "Begin Table" || name == "End Table";
}

// Length of the valid UTF-8 sequence starting at text[i], or 0.
size_t utf8Length(const std::string& text, size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len;
    unsigned min;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    unsigned cp = c & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string JWriter::quote(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (c < 0x20) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04X", c);
            out += esc;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            size_t len = utf8Length(text, i);
            if (len == 0) {
                // A stray byte is taken as the character of the same number.
                char esc[8];
                snprintf(esc, sizeof esc, "\\u%04X", c);
                out += esc;
            } else {
                out.append(text, i, len);
                i += len - 1;
            }
        }
    }
    out += '"';
    return out;
}

void JWriter::indent() {
    if (depth > 0) putChars('\t', static_cast<size_t>(depth));
}

void JWriter::write(const UnknownElement& value) { value.accept(*this); }

void JWriter::write(const Object& value) {
    if (value.empty()) {
        print("{}");
        return;
    }
    print("{\n");
    ++depth;
    bool any = false;
    for (Object::const_iterator it = value.begin(); it != value.end(); ++it) {
        if (skippedInJson(it->name)) continue;
        if (any) print(",\n");
        any = true;
        indent();
        std::string name = it->name;
        if (!name.empty() && name[name.size() - 1] == '&') name.erase(name.size() - 1);
        print(quote(name));
        print(" : ");
        write(it->element);
    }
    if (any) putChar('\n');
    --depth;
    indent();
    putChar('}');
}

void JWriter::write(const Array& value) {
    if (value.empty()) {
        print("[]");
        return;
    }
    print("[\n");
    ++depth;
    uint32_t left = static_cast<uint32_t>(value.size());
    for (Array::const_iterator it = value.begin(); it != value.end(); ++it) {
        indent();
        write(*it);
        if (--left > 0) putChar(',');
        putChar('\n');
    }
    --depth;
    indent();
    putChar(']');
}

void JWriter::write(const TrivialType_T<std::string>& value) { print(quote(value.getValue())); }

void JWriter::write(const TrivialType_T<long>& value) { printf("%ld", value.getValue() < 0 ? 255L : value.getValue()); }

void JWriter::write(const TrivialType_T<unsigned long long>& value) {
    if (value.getFlag() == kUInt64Integer) {
        printf("%lld", static_cast<long long>(value.getValue()));
        return;
    }
    double d = 0;
    unsigned long long bits = value.getValue();
    memcpy(&d, &bits, sizeof d);
    // JSON has no text for infinities and NaN.
    if (!std::isfinite(d)) {
        print("null");
        return;
    }
    print(uint64Text(value));
}

void JWriter::write(const TrivialType_T<bool>& value) { print(value.getValue() ? "true" : "false"); }

void JWriter::write(const Null&) { print("null"); }

}  // namespace json

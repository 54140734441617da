// JSON text of answer trees.
#include "output/json/JWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "output/OutputSink.h"

namespace json {

namespace {

bool isName(const std::string& name, const char* text, size_t length) {
    return name.size() == length && memcmp(name.data(), text, length) == 0;
}

bool skippedInJson(const std::string& name) {
    return isName(name, "Legacy Message", 14) || isName(name, "Begin Table", 11) || isName(name, "End Table", 9);
}

const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

// Length of the valid UTF-8 sequence starting at text[i], or 0.
size_t utf8Length(const char* text, size_t size, size_t i) {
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
    if (i + len > size) return 0;
    unsigned cp = c & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Bytes written as they are: printable ASCII other than the quote and the backslash.
bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

void appendEscape(std::string& out, unsigned char c) {
    char esc[8];
    snprintf(esc, sizeof esc, "\\u%04X", c);
    out += esc;
}

}  // namespace

void JWriter::appendQuoted(std::string& out, const char* text, size_t length) {
    out += '"';
    size_t i = 0;
    while (i < length) {
        // Plain runs go in whole.
        size_t run = i;
        while (run < length && isPlain(static_cast<unsigned char>(text[run]))) ++run;
        if (run > i) {
            out.append(text + i, run - i);
            i = run;
            if (i == length) break;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                ++i;
                continue;
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            case '\b':
                out += "\\b";
                ++i;
                continue;
            case '\f':
                out += "\\f";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            default:
                break;
        }
        if (c < 0x20) {
            appendEscape(out, c);
            ++i;
            continue;
        }
        size_t len = utf8Length(text, length, i);
        if (len == 0) {
            // A stray byte is taken as the character of the same number.
            appendEscape(out, c);
            ++i;
        } else {
            out.append(text + i, len);
            i += len;
        }
    }
    out += '"';
}

std::string JWriter::quote(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text.data(), text.size());
    return out;
}

// The outermost write picks the buffer the pieces go to: the answer's own under JSON, or a
// scratch text handed to the sink whole at the end.
class JWriter::Target {
public:
    explicit Target(JWriter& w) : writer(w), outermost(w.out == nullptr) {
        if (!outermost) return;
        w.out = jsonAnswerBuffer();
        if (w.out == nullptr) {
            w.scratch.clear();
            w.out = &w.scratch;
        }
    }
    ~Target() {
        if (!outermost) return;
        if (writer.out == &writer.scratch) writer.printBytes(writer.scratch.data(), writer.scratch.size());
        writer.out = nullptr;
    }
    std::string& text() { return *writer.out; }

private:
    JWriter& writer;
    bool outermost;
};

void JWriter::indent(std::string& text) {
    size_t n = depth > 0 ? static_cast<size_t>(depth) : 0;
    while (n > 0) {
        size_t piece = n < sizeof kTabs - 1 ? n : sizeof kTabs - 1;
        text.append(kTabs, piece);
        n -= piece;
    }
}

void JWriter::write(const UnknownElement& value) {
    Target target(*this);
    value.accept(*this);
}

void JWriter::write(const Object& value) {
    Target target(*this);
    std::string& text = target.text();
    if (value.empty()) {
        text.append("{}", 2);
        return;
    }
    text.append("{\n", 2);
    ++depth;
    bool any = false;
    for (Object::const_iterator it = value.begin(); it != value.end(); ++it) {
        const std::string& name = it->name;
        if (skippedInJson(name)) continue;
        if (any) text.append(",\n", 2);
        any = true;
        indent(text);
        size_t length = name.size();
        if (length > 0 && name[length - 1] == '&') --length;
        appendQuoted(text, name.data(), length);
        text.append(" : ", 3);
        it->element.accept(*this);
    }
    if (any) text += '\n';
    --depth;
    indent(text);
    text += '}';
}

void JWriter::write(const Array& value) {
    Target target(*this);
    std::string& text = target.text();
    if (value.empty()) {
        text.append("[]", 2);
        return;
    }
    text.append("[\n", 2);
    ++depth;
    uint32_t left = static_cast<uint32_t>(value.size());
    for (Array::const_iterator it = value.begin(); it != value.end(); ++it) {
        indent(text);
        it->accept(*this);
        if (--left > 0)
            text.append(",\n", 2);
        else
            text += '\n';
    }
    --depth;
    indent(text);
    text += ']';
}

void JWriter::write(const TrivialType_T<std::string>& value) {
    Target target(*this);
    const std::string& text = value.getValue();
    appendQuoted(target.text(), text.data(), text.size());
}

void JWriter::write(const TrivialType_T<long>& value) {
    Target target(*this);
    char digits[24];
    std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, value.getValue() < 0 ? 255L : value.getValue());
    target.text().append(digits, static_cast<size_t>(r.ptr - digits));
}

void JWriter::write(const TrivialType_T<unsigned long long>& value) {
    Target target(*this);
    std::string& text = target.text();
    if (value.getFlag() == kUInt64Integer) {
        char digits[24];
        std::to_chars_result r =
            std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value.getValue()));
        text.append(digits, static_cast<size_t>(r.ptr - digits));
        return;
    }
    double d = 0;
    unsigned long long bits = value.getValue();
    memcpy(&d, &bits, sizeof d);
    // JSON has no text for infinities and NaN.
    if (!std::isfinite(d)) {
        text.append("null", 4);
        return;
    }
    text += uint64Text(value);
}

void JWriter::write(const TrivialType_T<bool>& value) {
    Target target(*this);
    target.text() += value.getValue() ? "true" : "false";
}

void JWriter::write(const Null&) {
    Target target(*this);
    target.text().append("null", 4);
}

}  // namespace json

// JSON text of answer trees.
#include "output/json/JWriter.h"

#include <charconv>
#include <cmath>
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

// Whether the four bytes of a word are all plain: none with its top bit, none below 0x20, no
// quote and no backslash (a byte of 0 in the word xor'ed with them).
inline bool plainWord(uint32_t w) {
    const uint32_t quote = w ^ 0x22222222u, backslash = w ^ 0x5C5C5C5Cu;
    const uint32_t low = (w - 0x20202020u) & ~w;
    const uint32_t quotes = (quote - 0x01010101u) & ~quote;
    const uint32_t backslashes = (backslash - 0x01010101u) & ~backslash;
    return ((w | low | quotes | backslashes) & 0x80808080u) == 0;
}

// Writes text[0, length) as a string literal at to, which has room for 6 * length + 2 bytes
// (an escape is at most six); returns the end of what it wrote.
char* quoteInto(char* to, const char* text, size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    *to++ = '"';
    size_t i = 0;
    for (;;) {
        // Plain bytes a word at a time, then a byte at a time up to one that is not.
        for (uint32_t w; i + 4 <= length && (memcpy(&w, text + i, 4), plainWord(w)); i += 4, to += 4) memcpy(to, &w, 4);
        while (i < length && isPlain(static_cast<unsigned char>(text[i]))) *to++ = text[i++];
        if (i >= length) break;
        unsigned char c = static_cast<unsigned char>(text[i]);
        char shortEscape = 0;
        switch (c) {
            case '"':
                shortEscape = '"';
                break;
            case '\\':
                shortEscape = '\\';
                break;
            case '\b':
                shortEscape = 'b';
                break;
            case '\f':
                shortEscape = 'f';
                break;
            case '\n':
                shortEscape = 'n';
                break;
            case '\r':
                shortEscape = 'r';
                break;
            case '\t':
                shortEscape = 't';
                break;
            default:
                break;
        }
        if (shortEscape != 0) {
            *to++ = '\\';
            *to++ = shortEscape;
            ++i;
            continue;
        }
        size_t len = c < 0x20 ? 0 : utf8Length(text, length, i);
        if (len == 0) {
            // A control byte, or a stray byte taken as the character of the same number.
            memcpy(to, "\\u00", 4);
            to[4] = kHex[c >> 4];
            to[5] = kHex[c & 0xF];
            to += 6;
            ++i;
        } else {
            memcpy(to, text + i, len);
            to += len;
            i += len;
        }
    }
    *to++ = '"';
    return to;
}

}  // namespace

std::string JWriter::quote(const std::string& text) {
    std::string out(6 * text.size() + 2, '\0');
    char* end = quoteInto(&out[0], text.data(), text.size());
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

// The outermost write picks the text the pieces go to: the answer's own under JSON, or a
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
        // The free capacity is the first room.
        std::string& text = *w.out;
        size_t used = text.size();
        text.resize(text.capacity());
        w.put = &text[0] + used;
        w.limit = &text[0] + text.size();
    }
    ~Target() {
        if (!outermost) return;
        std::string& text = *writer.out;
        text.resize(static_cast<size_t>(writer.put - text.data()));
        writer.put = writer.limit = nullptr;
        if (writer.out == &writer.scratch) writer.printBytes(writer.scratch.data(), writer.scratch.size());
        writer.out = nullptr;
    }

private:
    JWriter& writer;
    bool outermost;
};

void JWriter::grow(size_t count) {
    std::string& text = *out;
    size_t used = static_cast<size_t>(put - text.data());
    size_t size = text.size() * 2;
    if (size < used + count) size = used + count;
    if (size < 4096) size = 4096;
    text.resize(size);
    put = &text[0] + used;
    limit = &text[0] + text.size();
}

void JWriter::emitQuoted(const char* text, size_t length) {
    reserve(6 * length + 2);
    put = quoteInto(put, text, length);
}

void JWriter::indent() {
    size_t n = depth > 0 ? static_cast<size_t>(depth) : 0;
    // Up to eight tabs as one word; the room for them is reserved whole.
    static const char kTabs[8] = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};
    reserve(n < sizeof kTabs ? sizeof kTabs : n);
    if (n <= sizeof kTabs)
        memcpy(put, kTabs, sizeof kTabs);
    else
        memset(put, '\t', n);
    put += n;
}

void JWriter::write(const UnknownElement& value) {
    Target target(*this);
    value.accept(*this);
}

void JWriter::write(const Object& value) {
    Target target(*this);
    emit(value);
}

void JWriter::write(const Array& value) {
    Target target(*this);
    emit(value);
}

void JWriter::write(const TrivialType_T<std::string>& value) {
    Target target(*this);
    emit(value);
}

void JWriter::write(const TrivialType_T<long>& value) {
    Target target(*this);
    emit(value);
}

void JWriter::write(const TrivialType_T<unsigned long long>& value) {
    Target target(*this);
    emit(value);
}

void JWriter::write(const TrivialType_T<bool>& value) {
    Target target(*this);
    emit(value);
}

void JWriter::write(const Null& value) {
    Target target(*this);
    emit(value);
}

void JWriter::emit(const Object& value) {
    if (value.empty()) {
        emitBytes("{}", 2);
        return;
    }
    emitBytes("{\n", 2);
    ++depth;
    bool any = false;
    for (Object::const_iterator it = value.begin(); it != value.end(); ++it) {
        const std::string& name = it->name;
        if (skippedInJson(name)) continue;
        if (any) emitBytes(",\n", 2);
        any = true;
        indent();
        size_t length = name.size();
        if (length > 0 && name[length - 1] == '&') --length;
        emitQuoted(name.data(), length);
        emitBytes(" : ", 3);
        it->element.accept(*this);
    }
    if (any) emitBytes("\n", 1);
    --depth;
    indent();
    emitBytes("}", 1);
}

void JWriter::emit(const Array& value) {
    if (value.empty()) {
        emitBytes("[]", 2);
        return;
    }
    emitBytes("[\n", 2);
    ++depth;
    uint32_t left = static_cast<uint32_t>(value.size());
    for (Array::const_iterator it = value.begin(); it != value.end(); ++it) {
        indent();
        it->accept(*this);
        if (--left > 0)
            emitBytes(",\n", 2);
        else
            emitBytes("\n", 1);
    }
    --depth;
    indent();
    emitBytes("]", 1);
}

void JWriter::emit(const TrivialType_T<std::string>& value) {
    const std::string& text = value.getValue();
    emitQuoted(text.data(), text.size());
}

void JWriter::emit(const TrivialType_T<long>& value) {
    reserve(24);
    put = std::to_chars(put, put + 24, value.getValue() < 0 ? 255L : value.getValue()).ptr;
}

void JWriter::emit(const TrivialType_T<unsigned long long>& value) {
    if (value.getFlag() == kUInt64Integer) {
        reserve(24);
        put = std::to_chars(put, put + 24, static_cast<long long>(value.getValue())).ptr;
        return;
    }
    double d = 0;
    unsigned long long bits = value.getValue();
    memcpy(&d, &bits, sizeof d);
    // JSON has no text for infinities and NaN.
    if (!std::isfinite(d)) {
        emitBytes("null", 4);
        return;
    }
    const std::string text = uint64Text(value);
    emitBytes(text.data(), text.size());
}

void JWriter::emit(const TrivialType_T<bool>& value) {
    if (value.getValue())
        emitBytes("true", 4);
    else
        emitBytes("false", 5);
}

void JWriter::emit(const Null&) { emitBytes("null", 4); }

}  // namespace json

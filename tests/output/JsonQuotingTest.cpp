// The JSON writer's quoting of a text, byte by byte: each expected literal is written out by hand
// from the JSON grammar (the two-character escapes, \u00XX for the other control bytes, everything
// else as it stands) and from the rule for a byte that is no part of a valid UTF-8 sequence (the
// character of the same number, \u00XX).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "output/json/JWriter.h"

namespace {

struct Quoting {
    std::string text;
    std::string quoted;
};

std::string printable(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
        snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7F ? "<%02X>" : "%c", c);
        out += hex;
    }
    return out;
}

TEST(JsonQuoting, QuotesBackslashesControlBytesAndBytesOfNoUtf8Sequence) {
    const Quoting cases[] = {
        {"", R"("")"},
        {"plain text 0-9 ~", R"("plain text 0-9 ~")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"\\\"", R"("\\\"")"},
        // Every control byte.
        {std::string(1, '\0'), R"("\u0000")"},
        {"\x01", R"("\u0001")"},
        {"\x02", R"("\u0002")"},
        {"\x03", R"("\u0003")"},
        {"\x04", R"("\u0004")"},
        {"\x05", R"("\u0005")"},
        {"\x06", R"("\u0006")"},
        {"\x07", R"("\u0007")"},
        {"\x08", R"("\b")"},
        {"\x09", R"("\t")"},
        {"\x0A", R"("\n")"},
        {"\x0B", R"("\u000B")"},
        {"\x0C", R"("\f")"},
        {"\x0D", R"("\r")"},
        {"\x0E", R"("\u000E")"},
        {"\x0F", R"("\u000F")"},
        {"\x10", R"("\u0010")"},
        {"\x11", R"("\u0011")"},
        {"\x12", R"("\u0012")"},
        {"\x13", R"("\u0013")"},
        {"\x14", R"("\u0014")"},
        {"\x15", R"("\u0015")"},
        {"\x16", R"("\u0016")"},
        {"\x17", R"("\u0017")"},
        {"\x18", R"("\u0018")"},
        {"\x19", R"("\u0019")"},
        {"\x1A", R"("\u001A")"},
        {"\x1B", R"("\u001B")"},
        {"\x1C", R"("\u001C")"},
        {"\x1D", R"("\u001D")"},
        {"\x1E", R"("\u001E")"},
        {"\x1F", R"("\u001F")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        // DEL needs no escape in JSON.
        {"\x7F", "\"\x7F\""},
        // Valid UTF-8 of two, three and four bytes, as it stands.
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"\xE2\x82\xAC 5", "\"\xE2\x82\xAC 5\""},
        {"\xF0\x9D\x84\x9E", "\"\xF0\x9D\x84\x9E\""},
        // Bytes of no valid sequence: a stray byte, a lone continuation byte, a sequence cut short
        // (at the end and before ASCII), an overlong form, a surrogate, a code point past U+10FFFF.
        {"\xFF", R"("\u00FF")"},
        {"\x80", R"("\u0080")"},
        {"\xC3", R"("\u00C3")"},
        {"\xC3\x41", R"("\u00C3A")"},
        {"\xE2\x82", R"("\u00E2\u0082")"},
        {"\xC0\x80", R"("\u00C0\u0080")"},
        {"\xED\xA0\x80", R"("\u00ED\u00A0\u0080")"},
        {"\xF4\x90\x80\x80", R"("\u00F4\u0090\u0080\u0080")"},
        {"ok\xFE\xC3\xA9", "\"ok\\u00FE\xC3\xA9\""},
    };
    for (const Quoting& c : cases) EXPECT_EQ(c.quoted, json::JWriter::quote(c.text)) << printable(c.text);
}

}  // namespace

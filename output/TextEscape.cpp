#include "output/TextEscape.h"

#include "output/ConsoleCapture.h"

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string visibleText(const std::string& text, LineFeeds keep) {
    size_t i = 0;
    while (i < text.size() && !isControl(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return text;
    size_t body = text.size();
    if (keep == kKeepEndLineFeeds)
        while (body > 0 && text[body - 1] == '\n') --body;
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out(text, 0, i);
    out.reserve(text.size() + 8);
    for (; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!isControl(c) || (c == '\n' && (keep == kKeepLineFeeds || i >= body))) {
            out += static_cast<char>(c);
            continue;
        }
        out += "\\x";
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0F];
    }
    return out;
}

std::string consoleText(const std::string& text, LineFeeds keep) {
    return consoleCaptureActive() ? text : visibleText(text, keep);
}

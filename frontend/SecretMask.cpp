// Hides drive-security keys and pass phrases in a command line before it is logged.
#include "frontend/SecretMask.h"

#include <strings.h>
#include <cstring>

namespace {

const char* const kKeyWords[] = {"OLDSECURITYKEY", "SECURITYKEY", "OLDPASSPHRASE", "PASSPHRASE"};
const char kMask[] = "********";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The blanks the scanner skips after a word, before a separator and inside value mode.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
// A value in value mode runs up to one of these.
bool endsValue(char c) { return isBlank(c) || c == '\n'; }
bool isSeparator(char c) { return c == '=' || c == ':'; }

// The scanner reads a word as a whole run of letters: a key word counts only when the run is
// exactly that word, whatever stands around it (a dash, a digit, any control character).
size_t keyWordAt(const std::string& line, size_t position) {
    if (position > 0 && isLetter(line[position - 1])) return 0;
    size_t run = position;
    while (run < line.size() && isLetter(line[run])) ++run;
    for (const char* word : kKeyWords) {
        size_t n = strlen(word);
        if (run - position == n && strncasecmp(line.c_str() + position, word, n) == 0) return n;
    }
    return 0;
}

// The end of the value starting at position: a quoted text whole, then the rest of the
// non-blank run, as value mode takes it; an unclosed quote hides the rest of the line.
size_t valueEnd(const std::string& line, size_t position) {
    size_t p = position;
    if (p < line.size() && line[p] == '"') {
        size_t close = line.find('"', p + 1);
        if (close == std::string::npos) return line.size();
        p = close + 1;
    }
    while (p < line.size() && !endsValue(line[p])) {
        // Normalisation puts a blank after every path separator before "=": the key goes on.
        if ((line[p] == '/' || line[p] == '\\') && p + 1 < line.size() && line[p + 1] == ' ') ++p;
        ++p;
    }
    return p;
}

// After the first separator: further "=", blanks and line breaks (value mode skips them), then
// the value.
size_t valueStartAfterSeparator(const std::string& line, size_t separator) {
    size_t p = separator + 1;
    while (p < line.size() && (isBlank(line[p]) || line[p] == '=' || line[p] == '\n')) ++p;
    return p;
}

// Replaces [start, end) by the mask; returns the position after the mask.
size_t maskRange(std::string& line, size_t start, size_t end) {
    if (end <= start) return start;
    line.replace(start, end - start, kMask);
    return start + sizeof kMask - 1;
}

}  // namespace

std::string maskSecrets(const std::string& line) {
    std::string out = line;
    for (size_t i = 0; i < out.size(); ++i) {
        size_t n = keyWordAt(out, i);
        if (n == 0) continue;
        size_t p = i + n;
        while (p < out.size() && isBlank(out[p])) ++p;
        if (p < out.size() && isSeparator(out[p])) {
            size_t start = valueStartAfterSeparator(out, p);
            i = maskRange(out, start, valueEnd(out, start)) - 1;
            continue;
        }
        // Without a separator the value may follow at once (value mode right after the word);
        // otherwise the scanner still opens value mode at the next separator of the line.
        while (p < out.size() && out[p] == '\n') ++p;
        size_t after = maskRange(out, p, valueEnd(out, p));
        size_t lineEnd = out.find('\n', after);
        size_t separator = out.find_first_of("=:", after);
        if (separator != std::string::npos && (lineEnd == std::string::npos || separator < lineEnd)) {
            size_t start = valueStartAfterSeparator(out, separator);
            after = maskRange(out, start, valueEnd(out, start));
        }
        i = after - 1;
    }
    return out;
}

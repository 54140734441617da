// Hides drive-security keys and pass phrases in a command line before it is logged.
#include "frontend/SecretMask.h"

#include <strings.h>
#include <cctype>
#include <cstring>

namespace {

const char* const kKeyWords[] = {"OLDSECURITYKEY", "SECURITYKEY", "OLDPASSPHRASE", "PASSPHRASE"};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Length of the key word starting at position, or 0.
size_t keyWordAt(const std::string& line, size_t position) {
    if (position > 0) {
        char before = line[position - 1];
        if (!isBlank(before) && before != '-') return 0;
    }
    for (const char* word : kKeyWords) {
        size_t n = strlen(word);
        if (line.size() - position < n || strncasecmp(line.c_str() + position, word, n) != 0) continue;
        char after = position + n < line.size() ? line[position + n] : '\0';
        if (isalnum(static_cast<unsigned char>(after))) continue;
        return n;
    }
    return 0;
}

}  // namespace

std::string maskSecrets(const std::string& line) {
    std::string out = line;
    for (size_t i = 0; i < out.size(); ++i) {
        size_t n = keyWordAt(out, i);
        if (n == 0) continue;
        size_t p = i + n;
        while (p < out.size() && isBlank(out[p])) ++p;
        if (p < out.size() && (out[p] == '=' || out[p] == ':')) ++p;
        while (p < out.size() && isBlank(out[p])) ++p;
        size_t start = p;
        if (p < out.size() && out[p] == '"') {
            size_t close = out.find('"', p + 1);
            p = close == std::string::npos ? out.size() : close + 1;
        } else {
            while (p < out.size() && !isBlank(out[p])) {
                // Normalisation puts a blank after every path separator before "=": the key goes on.
                if ((out[p] == '/' || out[p] == '\\') && p + 1 < out.size() && out[p + 1] == ' ') ++p;
                ++p;
            }
        }
        // The key word itself may be the value of another (a mistyped line): mask anyway.
        if (p > start) out.replace(start, p - start, "********");
        i = start;
    }
    return out;
}

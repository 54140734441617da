// Output helpers shared by the writers.
#include "output/json/Writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "output/OutputSink.h"

namespace json {

int Writer::print(const char* text) {
    if (text == nullptr) return 0;
    appendOutput(text);
    return static_cast<int>(strlen(text));
}

int Writer::printf(const char* format, ...) {
    if (format == nullptr) return 0;
    char work[kWorkArea];
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = vsnprintf(work, sizeof work, format, ap);
    if (n >= static_cast<int>(sizeof work)) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        vsnprintf(big.data(), big.size(), format, again);
        appendOutput(big.data());
    } else if (n > 0) {
        appendOutput(work);
    }
#pragma GCC diagnostic pop
    va_end(again);
    va_end(ap);
    return n < 0 ? 0 : n;
}

void Writer::putChar(char c) {
    if (c == '\0') return;
    appendOutput(&c, 1);
}

void Writer::putChars(char c, size_t count) {
    if (c == '\0' || count == 0) return;
    char run[64];
    memset(run, c, count < sizeof run ? count : sizeof run);
    while (count > 0) {
        size_t piece = count < sizeof run ? count : sizeof run;
        appendOutput(run, piece);
        count -= piece;
    }
}

void Writer::printBytes(const char* text, size_t length) { appendOutput(text, length); }

}  // namespace json

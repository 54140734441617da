// Control characters of logged text written as visible escapes, so no text can start a log line.
#pragma once

#include <string>

// The text with every control character (and DEL) escaped as \n, \r, \t, \v, \f or \xHH,
// except the last keptBreaks line breaks when the text ends with them.
std::string escapeLogText(const char* text, size_t keptBreaks);

// One line of a library INI file: comment, key and value.
#pragma once

#include <cstddef>

namespace qxcore {

enum IniLine { kIniComment, kIniEnd, kIniNoKey, kIniSetting };

// Splits a line: the key is the text before the first "=", the value the first run after it
// without blank, carriage return or line feed. A line of nothing but "=" ends the file.
// key and value are NUL-terminated within their sizes.
IniLine ParseIniLine(const char* line, char* key, size_t keySize, char* value, size_t valueSize);

}  // namespace qxcore

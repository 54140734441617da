// One line of a library INI file: comment, key and value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qxcore {

enum IniLine { kIniComment, kIniEnd, kIniNoKey, kIniSetting };

// Splits a line: the key is the text before the first "=", the value the first run after it
// without blank, carriage return or line feed. A line of nothing but "=" ends the file.
// key and value are NUL-terminated within their sizes.
IniLine ParseIniLine(const char* line, char* key, size_t keySize, char* value, size_t valueSize);

// The next line of an INI text from *at, in pieces of at most lineSize - 1 characters as a fixed
// line buffer reads them (the line feed kept); false at the end of the text.
bool NextIniLine(const char* text, size_t size, size_t* at, char* line, size_t lineSize);

// Reads at most size - 1 bytes of a regular file, opened without following a link and without
// blocking, and terminates them; -1 when it is no such file or larger. *trusted, when given, tells
// whether the file is owned by root or the effective user and writable by no one else: only such
// a file may choose where the library writes.
long ReadRegularFile(const char* path, char* buffer, uint32_t size, bool* trusted = nullptr);

}  // namespace qxcore

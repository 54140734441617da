// The INI line reader.
#include "qxcore/QxIni.h"

#include <cstring>

#include "base/FileIO.h"

namespace qxcore {

namespace {

bool onlyEquals(const char* line) {
    size_t n = std::strcspn(line, "\r\n");
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i)
        if (line[i] != '=') return false;
    return true;
}

void copyBounded(char* out, size_t size, const char* from, size_t n) {
    if (size == 0) return;
    if (n >= size) n = size - 1;
    std::memcpy(out, from, n);
    out[n] = '\0';
}

}  // namespace

IniLine ParseIniLine(const char* line, char* key, size_t keySize, char* value, size_t valueSize) {
    if (keySize > 0) key[0] = '\0';
    if (valueSize > 0) value[0] = '\0';
    if (line[0] == '#') return kIniComment;
    if (onlyEquals(line)) return kIniEnd;
    const char* eq = std::strchr(line, '=');
    if (eq == nullptr) return kIniNoKey;
    copyBounded(key, keySize, line, static_cast<size_t>(eq - line));
    const char* v = eq + 1;
    v += std::strspn(v, " \r\n");
    copyBounded(value, valueSize, v, std::strcspn(v, " \r\n"));
    return kIniSetting;
}

bool NextIniLine(const char* text, size_t size, size_t* at, char* line, size_t lineSize) {
    if (*at >= size || lineSize == 0) return false;
    size_t n = 0;
    while (*at < size && n < lineSize - 1) {
        char ch = text[(*at)++];
        line[n++] = ch;
        if (ch == '\n') break;
    }
    line[n] = '\0';
    return true;
}

long ReadRegularFile(const char* path, char* buffer, uint32_t size, bool* trusted) {
    if (size == 0) return -1;
    FileIO* io = FileIO::getInstance();
    FileHandle* f = io->openReadRegular(path, static_cast<long>(size) - 1);
    if (f == nullptr) return -1;
    if (trusted != nullptr) *trusted = io->isTrusted(f);
    size_t got = io->read(buffer, 1, size - 1, f);
    io->close(f);
    buffer[got] = '\0';
    return static_cast<long>(got);
}

}  // namespace qxcore

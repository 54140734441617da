// The key token file: "KEYWORD value" lines for the security key, old key, pass phrase and key id.
#include <strings.h>
#include <cctype>
#include <cstring>

#include "base/FileIO.h"
#include "base/TextHelpers.h"
#include "base/UserFile.h"
#include "commands/maint/ScrtyCp.h"
#include "dispatch/DispatchOutput.h"
#include "log/DebugLog.h"

namespace {

// A token file is a few lines; anything larger is not one.
const long kTokenFileMax = 64 * 1024;

std::string trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

// Clears a line buffer that may have held key material.
void wipe(char* buffer, size_t size) {
    volatile char* p = buffer;
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

}  // namespace

int ScrtyCp::checkTokenFile(const std::string& path) {
    // An empty file holds no line; the combination check at its end decides.
    const int why = userfile::checkSource(path, kTokenFileMax, true);
    if (why == 0) return 0;
    noteFileRefusal(path, why);
    handleOuput(-1, "source file not found");
    return -1;
}

int ScrtyCp::processTokenFile(const std::string& path, bool isCompare) {
    FileIO* io = FileIO::getInstance();
    int why = 0;
    FileHandle* file = userfile::openRead(path, kTokenFileMax, &why);
    if (file == nullptr) {
        noteFileRefusal(path, why);
        handleOuput(-1, "source file not found");
        return -1;
    }
    debugLog(4, "ScrtyCp::processTokenFile reading the file contents");
    char line[256];
    int result = 0;
    while (io->gets(line, 255, file) != nullptr) {
        stripComment(line);
        std::string text = trimmed(line);
        if (text.empty()) continue;
        size_t blank = text.find(' ');
        if (blank == std::string::npos) continue;
        std::string keyword = trimmed(text.substr(0, blank));
        std::string rest = trimmed(text.substr(blank + 1));
        std::string value = trimmed(rest.substr(0, rest.find(' ')));
        wipe(&rest[0], rest.size());
        wipe(&text[0], text.size());
        if (keyword.empty() || value.empty()) continue;
        const char* k = keyword.c_str();
        if (strcasecmp(k, "SECURITYKEY") == 0)
            securityKey = value;
        else if (strcasecmp(k, "OLDSECURITYKEY") == 0)
            oldSecurityKey = value;
        else if (strcasecmp(k, "PASSPHRASE") == 0)
            passPhrase = value;
        else if (strcasecmp(k, "KEYID") == 0)
            keyId = value;
        else
            result = -1;
        wipe(&value[0], value.size());
        if (result != 0) break;
    }
    wipe(line, sizeof(line));
    io->close(file);
    if (result != 0) {
        handleOuput(-1, "invalid input");
        return -1;
    }
    bool fits = isCompare ? !securityKey.empty() && passPhrase.empty() && keyId.empty() && oldSecurityKey.empty()
                          : !securityKey.empty() || (passPhrase.empty() && oldSecurityKey.empty());
    if (!fits) {
        handleOuput(-1, "invalid options present in the file");
        return -1;
    }
    return 0;
}

// Printing and writing console-catalogue messages.
#include "output/CtMessage.h"

#include <cstdarg>
#include <cstdio>

#include "output/CtPrint.h"

namespace {

struct StatusDescription {
    int code;
    const char* text;
};

const StatusDescription kStatusDescriptions[] = {
    {1, "Unable to obtain the list of Drives."},
    {2, "Unable to obtain the list of Virtual Drives."},
};

}  // namespace

// The first row with the id wins. The returned reference is to the member, so it lasts only as
// long as this object and changes with the next call.
const std::string& CtMessage::getText() {
    text.clear();
    for (uint32_t i = 0; i < kConsoleCatalogueRows; ++i) {
        if (kConsoleCatalogue[i].id == id) {
            text = kConsoleCatalogue[i].text;
            break;
        }
    }
    return text;
}

namespace {

// Looks the id up and formats its text into buffer; false when the id has no row.
bool formatMessage(uint32_t id, char* buffer, size_t size, va_list ap) {
    // Must live as long as format, which refers to the text inside it.
    CtMessage message(id);
    const std::string& format = message.getText();
    // A row with an empty text is treated like an id without a row.
    if (format.empty()) return false;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Cuts the result to size - 1 characters plus the zero byte. The arguments must fit the row's
    // conversions, which the compiler cannot check for a format looked up at run time.
    vsnprintf(buffer, size, format.c_str(), ap);
#pragma GCC diagnostic pop
    return true;
}

}  // namespace

void printMessage(uint32_t id, ...) {
    char buffer[2048] = {0};
    va_list ap;
    va_start(ap, id);
    bool found = formatMessage(id, buffer, sizeof buffer, ap);
    va_end(ap);
    if (found) CtPrint::getInstance()->print(buffer, id == MSG_EXIT_CODE ? 1 : 0);
}

std::string messageText(uint32_t id, ...) {
    char buffer[2048] = {0};
    va_list ap;
    va_start(ap, id);
    // The result can be ignored: without a row the buffer is still all zeros, which gives the
    // empty string.
    formatMessage(id, buffer, sizeof buffer, ap);
    va_end(ap);
    return buffer;
}

int fprintMessage(FileHandle* handle, uint32_t id, ...) {
    char buffer[1024] = {0};
    va_list ap;
    va_start(ap, id);
    bool found = formatMessage(id, buffer, sizeof buffer, ap);
    va_end(ap);
    if (!found) return 0;
    // Goes through "%s" because the formatted text may itself contain percent signs.
    return FileIO::getInstance()->printf(handle, "%s", buffer) == -1 ? -1 : 0;
}

std::string getCtErrorDescription(int code) {
    for (const StatusDescription& row : kStatusDescriptions)
        if (row.code == code) return row.text;
    return "None";
}

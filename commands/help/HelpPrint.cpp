// Printing of help texts with the program name in place of each "%s".
#include <string>

#include "commands/help/HelpEntry.h"
#include "dispatch/VersionInfo.h"
#include "output/OutputSink.h"

void printHelpText(const char* text) {
    json::Writer* writer = getCurrentWriter();
    if (text == nullptr || writer == nullptr) return;
    const std::string copy(text);
    const char* name = getProgramName(false);
    size_t from = 0;
    for (size_t at = copy.find("%s"); at != std::string::npos; at = copy.find("%s", from)) {
        if (at > from) writer->print(copy.substr(from, at - from));
        writer->print(name);
        from = at + 2;
    }
    if (from < copy.size()) writer->print(copy.substr(from));
}

void HelpEntry::print() const { printHelpText(usageText); }

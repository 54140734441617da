// The version banner for the version verb and the older help words.
#include "dispatch/AppVersionCp.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "command/CmdObject.h"
#include "command/TokenIds.h"
#include "dispatch/VersionInfo.h"
#include "output/ConsoleCatalogue.h"
#include "output/CtMessage.h"
#include "output/CtPrint.h"

namespace {
// The argument is examined in a buffer of this size; a longer one is cut.
const size_t kArgumentBuffer = 52;
}  // namespace

void ctPrintText(const char* text) {
    if (text != nullptr) CtPrint::getInstance()->print(text, 0);
}

int AppVersionCp::checkHelpArgument(const char* argument) {
    if (argument == nullptr || argument[0] == '\0') return 0;
    char word[kArgumentBuffer];
    std::snprintf(word, sizeof(word), "%s", argument[0] == '-' ? argument + 1 : argument);
    for (char* p = word; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (std::strcmp(word, "DEFAULT") == 0) return 0;
    if (std::strlen(word) > 3) {
        char line[kArgumentBuffer + 64];
        std::snprintf(line, sizeof(line), "Invalid input at or near token     %s\n", word);
        printMessage(MSG_STRING, line);
        printMessage(MSG_STRING, "Use -help to know command name\n");
    }
    return 0;
}

int AppVersionCp::process(CpController*, CmdObject* cmd) {
    if (cmd == nullptr) return -1;
    char banner[512];
    formatVersionBanner(banner, sizeof(banner));
    ctPrintText(banner);
    uint16_t verb = cmd->getTokenId();
    if (verb != TOKEN_HELP && verb != TOKEN_HELP_SHT && verb != TOKEN_Q_MARK) return 0;
    // Only the older command form's parsers make objects that carry an argument, and
    // none of them runs in this program: a help word reaching here has none.
    return checkHelpArgument(nullptr);
}

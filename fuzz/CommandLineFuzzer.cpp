// Fuzz target: normalisation, scanning and both grammar passes over arbitrary command lines.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/CmdToolManager.h"
#include "app/RunFlags.h"
#include "command/CmdObject.h"
#include "frontend/grammar/GrammarActions.h"
#include "frontend/lexer/Scanner.h"
#include "frontend/parser/ParseDriver.h"
#include "output/OutputSink.h"

namespace {

void parseOnce(const std::string& line, bool newSyntax) {
    g_newSyntax = newSyntax;
    resetDriveList();
    CmdObject command;
    ArrayList<Token*>* tokens = parseCommandLine(line.c_str(), &command);
    if (tokens) {
        for (uint16_t i = 0; i < tokens->getCount(); ++i) delete tokens->get(i);
        delete tokens;
    }
    // The command frees the options its parse added.
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        // Syntax errors and echoed characters are expected output, not findings.
        if (!freopen("/dev/null", "w", stdout)) return false;
        initOutput();
        disableConsoleOutput();
        disableFileOutput();
        return true;
    }();
    (void)ready;
    if (size > 8192) return 0;
    std::string line(reinterpret_cast<const char*>(data), size);
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());

    helpMode = size > 0 && (data[0] & 1) != 0;
    std::string normalized;
    CmdToolManager::getInstance()->normalizeCommand(line.c_str(), normalized);
    parseOnce(normalized, false);
    parseOnce(normalized, true);
    parseOnce(line, true);
    return 0;
}

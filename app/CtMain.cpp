// Program entry of the command-line front end: argument words, edition, debug log, one command.
#include "app/CtMain.h"

#include <strings.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "access/ControllerMgmt.h"
#include "app/CmdToolManager.h"
#include "app/RunFlags.h"
#include "frontend/SecretMask.h"
#include "frontend/edition/EditionBlock.h"
#include "frontend/parser/Tokenizer.h"
#include "log/DebugLog.h"
#include "log/DebugLogger.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"

namespace {

bool equalsIgnoringCase(const char* word, const char* other) { return strcasecmp(word, other) == 0; }

bool isHelpWord(const char* word) {
    return equalsIgnoringCase(word, "HELP") || equalsIgnoringCase(word, "H") || equalsIgnoringCase(word, "?");
}

}  // namespace

CmdToolCleaner::~CmdToolCleaner() {
    ControllerMgmt::getInstance();
    releaseVendorDeviceList();
}

char* CtMain::joinCommandLine(int argc, char** argv, LineAllocator allocateLine) {
    const char* fixed = nullptr;
    if (argc <= 0 || !argv)
        fixed = "";
    else if (argc == 1)
        fixed = Tokenizer::kGeneralHelpLine;
    const char* first = fixed ? "" : (argv[1] ? argv[1] : "");
    if (!fixed && (equalsIgnoringCase(first, "-v") || equalsIgnoringCase(first, "v"))) first = "version";

    size_t length = fixed ? strlen(fixed) : strlen(first) + 1;
    for (int i = 2; !fixed && i < argc; ++i) {
        size_t word = argv[i] ? strlen(argv[i]) : 0;
        if (word >= SIZE_MAX - length) return nullptr;
        length += word + 1;
    }
    char* line = static_cast<char*>(allocateLine(length + 1));
    if (!line) return nullptr;
    if (fixed) {
        memcpy(line, fixed, length + 1);
        return line;
    }

    size_t used = 0;
    auto append = [line, &used](const char* word) {
        size_t n = strlen(word);
        memcpy(line + used, word, n);
        used += n;
        line[used++] = ' ';
    };
    append(first);
    bool helpWord = false;
    bool legacyWord = false;
    for (int i = 2; i < argc; ++i) {
        const char* word = argv[i] ? argv[i] : "";
        if (isHelpWord(word)) helpWord = true;
        if (equalsIgnoringCase(word, "LEGACY")) legacyWord = true;
        append(word);
    }
    line[used] = '\0';
    if (helpWord && !legacyWord) helpMode = true;
    return line;
}

void CtMain::rewriteArguments(int argc, char** argv, bool* nolog) {
    for (int i = 0; i < argc; ++i) {
        char* word = argv[i];
        if (!word) continue;
        if (equalsIgnoringCase(word, "-HELP") || equalsIgnoringCase(word, "-h") || equalsIgnoringCase(word, "-?")) {
            // Every such word is at least two characters long.
            word[0] = 'h';
            word[1] = '\0';
        } else if (equalsIgnoringCase(word, "nolog")) {
            *nolog = true;
            DebugLogger::setDebugLevel(0);
        }
    }
}

int CtMain::main(int argc, char** argv, LineAllocator allocateLine) {
    CmdToolCleaner cleaner;
    initOutput();
    CmdToolManager* manager = CmdToolManager::getInstance();

    int result = 0;
    bool nolog = false;
    rewriteArguments(argc, argv, &nolog);

    if (!isOemSupported(1)) {
        DebugLogger::setLogFileName("valtcli.log");
        DebugLogger::setConfigFileName("valtcliconf.ini");
        DebugLogger::setDebugLevel(0);
    }
    DebugLogger* log = DebugLogger::getInstance(nolog ? 1 : 0);

    char* line = joinCommandLine(argc, argv, allocateLine);
    if (!line) {
        printMessage(MSG_STRING, "\nMemory Allocation Failed.\n");
        if (log) DebugLogger::release();
        return 1;
    }
    std::string normalized;
    manager->normalizeCommand(line, normalized);
    free(line);
    debugLog(1, "CtMain::main processing for command=%s", maskSecrets(normalized).c_str());

    result = manager->processCommand(normalized.c_str(), nullptr);
    debugLog(1, "CtMain::main command completed with retcode=%d", result);

    if (!manager->isNewSyntaxCommand() && result == -1) result = 1;
    if (log) DebugLogger::release();
    return result;
}

int CtMain::exitStatus(int result) {
    // A failure whose low 8 bits are 0 would read as success.
    if (result != 0 && (result & 0xFF) == 0) return 1;
    return result & 0xFF;
}

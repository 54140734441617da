// Parse driver: the legacy pass, then the main grammar, over one command line.
#include "frontend/parser/ParseDriver.h"

#include "command/TokenIds.h"
#include "frontend/grammar/GrammarActions.h"
#include "frontend/lexer/Scanner.h"
#include "frontend/parser/LegacyParse.h"

namespace {

void discardTokenList() {
    if (!g_tokenList) return;
    for (ArrayListIterator<Token*> it(g_tokenList); !it.isEnd(); it.next()) delete it.current();
    delete g_tokenList;
    g_tokenList = nullptr;
}

}  // namespace

ArrayList<Token*>* parseCommandLine(const char* text, CmdObject* command) {
    g_currentCmdObject = command;

    startTokenList(text);
    void* scanner = createScanner();
    int legacyResult = scanner ? parseLegacySyntax(scanner) : kLegacyNotLegacy;
    if (legacyResult != kLegacyAccepted) discardTokenList();
    destroyScanner(scanner);

    if (legacyResult != kLegacyAccepted) {
        g_newSyntax = true;
        startTokenList(text);
        scanner = createScanner();
        int mainResult = scanner ? parseNewSyntax(scanner) : 1;
        if (mainResult != 0) discardTokenList();
        destroyScanner(scanner);
        return g_tokenList;
    }

    // The old version word is not reported as deprecated: the line is dropped.
    if (g_tokenList && g_tokenList->getCount() > 0 && g_tokenList->get(0) &&
        g_tokenList->get(0)->getId() == TOKEN_APPVERSION) {
        discardTokenList();
        return nullptr;
    }
    return g_tokenList;
}

// Test-only helpers: parse one line and dump the resulting command object.
#include "GrammarTestUtil.h"

#include <gtest/gtest.h>

#include <map>

#include "app/CmdToolManager.h"
#include "command/TokenIds.h"
#include "frontend/grammar/GrammarActions.h"
#include "frontend/lexer/Scanner.h"
#include "frontend/lexer/Token.h"
#include "frontend/parser/ParseDriver.h"

// Runs one command line through the real parser and turns the outcome into plain strings that
// tests can compare. parseTyped() normalises the line and hands it to parseNormalized(), which
// resets the global parser state, captures what is printed and dumps the command object with
// dumpCmdObject(). That dump takes its readable names from tokenName(), whose table is built once
// from tokens.def.
std::string tokenName(uint16_t id) {
    static const std::map<uint16_t, std::string> names = [] {
        std::map<uint16_t, std::string> m;
// emplace() keeps the first entry, so a number declared twice is shown under its first name.
#define RAV_MAIN_TOKEN(name, number, keyword) m.emplace(number, #name);
#include "command/tokens.def"
        return m;
    }();
    auto it = names.find(id);
    return it == names.end() ? std::to_string(id) : it->second;
}

std::string dumpCmdObject(const CmdObject& command) {
    std::string out =
        "verb=" + (command.getTokenId() == 0xFFFF ? std::string("none") : tokenName(command.getTokenId()));
    out += " cpid=" + (command.getSubTokenId() == 0 ? std::string("0") : tokenName(command.getSubTokenId()));
    out += " kind=" + std::to_string(command.getObjectKind());
    out += " format=" + std::to_string(command.getOutputFormat());
    out += " page=" + std::to_string(command.getPageLength());
    out += " |";
    // Each option brings its own leading blank, so a dump without options ends in the bare "|".
    LinkedList<KeyValue*>* list = command.getKeyValueList();
    for (auto it = list->begin(); it != list->end(); ++it)
        out += " " + tokenName((*it)->getTokenId()) + "=" + (*it)->getValue();
    return out;
}

ParseResult parseNormalized(const std::string& line) {
    resetDriveList();
    g_newSyntax = false;  // each line as the first of a run: the legacy pass scans in old-syntax mode
    CmdObject command;
    testing::internal::CaptureStdout();
    ArrayList<Token*>* tokens = parseCommandLine(line.c_str(), &command);
    ParseResult result;
    result.output = testing::internal::GetCapturedStdout();
    // A token list alone is not enough: a line taken by the legacy pass returns one too, but
    // leaves the command unmarked.
    result.accepted = tokens != nullptr && command.isNewSyntax();
    result.dump = dumpCmdObject(command);
    if (tokens) {
        // Deleting the list doesn't free the tokens it points to, so they go first.
        for (uint16_t i = 0; i < tokens->getCount(); ++i) delete tokens->get(i);
        delete tokens;
    }
    return result;
}

ParseResult parseTyped(const std::string& line) {
    std::string normalized;
    CmdToolManager::getInstance()->normalizeCommand(line.c_str(), normalized);
    return parseNormalized(normalized);
}

std::string errorOutput(const std::string& message) { return "\n" + message + "\n\n"; }

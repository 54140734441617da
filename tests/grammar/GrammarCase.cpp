// Parses one command line with the main grammar and describes the result as one text.
#include "grammar/GrammarCase.h"

#include <gtest/gtest.h>

#include <map>

#include "frontend/CmdToolManager.h"
#include "frontend/grammar/GrammarActions.h"
#include "frontend/lexer/Scanner.h"
#include "frontend/lexer/TokenIds.h"
#include "frontend/model/CmdObject.h"
#include "frontend/model/KeyValueQuery.h"
#include "frontend/parser/ParseDriver.h"

namespace {

const std::map<unsigned, std::string>& tokenNames() {
    static const std::map<unsigned, std::string> names = [] {
        std::map<unsigned, std::string> m;
#define RAV_MAIN_TOKEN(name, number, keyword) m.emplace(number, std::string(#name).substr(6));
#define RAV_LEGACY_ONLY_TOKEN(name, number, keyword) m.emplace(number, std::string(#name).substr(6));
#include "frontend/lexer/tokens.def"
#undef RAV_MAIN_TOKEN
#undef RAV_LEGACY_ONLY_TOKEN
        return m;
    }();
    return names;
}

// Drops the blank lines that frame every message; a message's own trailing blank stays.
std::string unframe(const std::string& text) {
    size_t first = text.find_first_not_of('\n');
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of('\n');
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string tokenName(unsigned id) {
    auto it = tokenNames().find(id);
    return it == tokenNames().end() ? std::to_string(id) : it->second;
}

ParsedLine parseLine(const std::string& line) {
    // Each line runs as in a fresh process: legacy pass first, drive-list state at its start values.
    g_newSyntax = false;
    g_driveCounter = 0;
    g_driveListEnclosure = 65535;
    std::string normalized;
    CmdToolManager::getInstance()->normalizeCommand(line.c_str(), normalized);
    CmdObject* command = new CmdObject();
    testing::internal::CaptureStdout();
    ArrayList<Token*>* tokens = parseCommandLine(normalized.c_str(), command);
    std::string printed = testing::internal::GetCapturedStdout();

    ParsedLine result;
    result.accepted = tokens != nullptr;
    result.message = unframe(printed);
    result.dump = tokenName(command->getTokenId()) + " " + tokenName(command->getSubTokenId());
    if (command->getObjectKind() != 1) result.dump += " kind=" + std::to_string(command->getObjectKind());
    result.dump += " |";
    KeyValueQuery options(command->getKeyValueList());
    for (uint32_t i = 0; i < options.size(); ++i) {
        KeyValue* option = options.getAt(i);
        result.dump += " " + tokenName(option->getTokenId()) + "=" + option->getValue();
    }
    for (uint32_t i = 0; i < options.size(); ++i) delete options.getAt(i);
    delete command;
    if (tokens) {
        for (ArrayListIterator<Token*> it(tokens); !it.isEnd(); it.next()) delete it.current();
        delete tokens;
        if (g_tokenList == tokens) g_tokenList = nullptr;
    }
    return result;
}

std::string id(unsigned tokenId) { return std::to_string(tokenId); }

void expectAccepted(const std::vector<AcceptedLine>& cases) {
    for (const AcceptedLine& c : cases) {
        SCOPED_TRACE(c.line);
        ParsedLine parsed = parseLine(c.line);
        EXPECT_TRUE(parsed.accepted) << parsed.message;
        EXPECT_EQ(parsed.dump, c.dump);
    }
}

void expectRejected(const std::vector<RejectedLine>& cases) {
    for (const RejectedLine& c : cases) {
        SCOPED_TRACE(c.line);
        ParsedLine parsed = parseLine(c.line);
        EXPECT_FALSE(parsed.accepted);
        EXPECT_EQ(parsed.message, c.message);
        if (!c.dump.empty()) {
            EXPECT_EQ(parsed.dump, c.dump);
        }
    }
}

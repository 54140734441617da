// Command-tool manager: run-wide options of the token list, and the tokenizer's help fallback.
#include <gtest/gtest.h>

#include <vector>

#include "app/CmdToolManager.h"
#include "app/RunFlags.h"
#include "command/TokenIds.h"
#include "frontend/lexer/Scanner.h"
#include "frontend/lexer/TokenValueInt.h"
#include "frontend/lexer/TokenValueStr.h"
#include "frontend/parser/ParseDriver.h"
#include "frontend/parser/Tokenizer.h"
#include "log/LegacyLog.h"
#include "output/CtPrint.h"

namespace {

// Drives the command-tool manager, the tokenizer and the parse driver with small tables of input
// and checks the state they leave behind. Much of that state is global: the printer singleton, the
// log modes, the run flags and g_newSyntax. The tests therefore set a known state before a call
// and read the result right after it. Token lists for applyGlobalOptions() are built by apply()
// from Tok entries, and its findings come back as an Outcome.
struct Tok {
    uint16_t id;
    const char* text;  // null: a number token with value n
    int n;
};

struct Outcome {
    int result;
    uint8_t flags;
    uint8_t pageLength;
    std::string logFileName;
    // Holds one entry per token, in list order, telling whether the manager consumed it.
    std::vector<bool> used;
};

// Puts the printer into a known state, applies the options, copies the results and then resets the
// printer. The name "before.log" lets a test see that a failed option left the file name alone.
// The log modes are not reset here, so a test must read them directly after the call that sets
// them.
Outcome apply(const std::vector<Tok>& toks) {
    CtPrint* printer = CtPrint::getInstance();
    const std::string savedName = printer->getLogFileName();
    printer->setPrintFlags(CtPrint::kConsole | CtPrint::kLogCopy);
    printer->setPageLength(0);
    printer->setLogFileName("before.log");
    ArrayList<Token*> list(4);
    // The cast gives both branches of the conditional a common type; pointers to the two value
    // classes don't convert to each other.
    for (const Tok& t : toks)
        list.add(
            new Token(t.id, t.text ? static_cast<TokenValue*>(new TokenValueStr(t.text)) : new TokenValueInt(t.n)));
    Outcome o;
    o.result = CmdToolManager::getInstance()->applyGlobalOptions(&list);
    o.flags = printer->getPrintFlags();
    o.pageLength = printer->getPageLength();
    o.logFileName = printer->getLogFileName();
    for (uint16_t i = 0; i < list.getCount(); ++i) {
        // The used mark is read before the token is deleted on the next line.
        o.used.push_back(list.get(i)->isUsed());
        delete list.get(i);
    }
    printer->setPrintFlags(CtPrint::kConsole | CtPrint::kLogCopy);
    printer->setPageLength(0);
    printer->setLogFileName(savedName);
    return o;
}

const uint16_t kPageBreak = 343, kSilent = 344, kNewFile = 349;

}  // namespace

TEST(GlobalOptions, PageAndSilent) {
    // As the last token, page needs no operand and falls back to 24 lines.
    Outcome last = apply({{TOKEN_SHOW, "show", 0}, {TOKEN_PAGE, "page", 0}});
    EXPECT_EQ(last.result, 0);
    EXPECT_EQ(last.pageLength, 24);
    EXPECT_EQ(last.used, (std::vector<bool>{false, true}));

    Outcome equal = apply({{TOKEN_PAGE, "page", 0}, {TOKEN_EQUAL, "=", 0}, {TOKEN_NUMBER, nullptr, 30}});
    EXPECT_EQ(equal.result, 0);
    EXPECT_EQ(equal.pageLength, 30);
    EXPECT_EQ(equal.used, (std::vector<bool>{true, true, true}));

    // The equal sign is optional. The page length is held in 8 bits, so 300 becomes 300 - 256 =
    // 44.
    EXPECT_EQ(apply({{kPageBreak, "pagebrk", 0}, {TOKEN_NUMBER, nullptr, 300}}).pageLength, 44);

    // The operand is consumed even when it is no operand: NOLOG gets no effect.
    Outcome bad = apply({{TOKEN_PAGE, "page", 0}, {TOKEN_NOLOG, "nolog", 0}});
    EXPECT_EQ(bad.result, -1);
    EXPECT_EQ(bad.pageLength, 0);
    EXPECT_EQ(bad.flags, CtPrint::kConsole | CtPrint::kLogCopy);
    EXPECT_EQ(bad.used, (std::vector<bool>{true, true}));

    EXPECT_EQ(apply({{TOKEN_PAGE, "page", 0}, {TOKEN_EQUAL, "=", 0}, {TOKEN_ALPHANUM_CONSTANT, "x", 0}}).result, -1);
    // Once an equal sign is typed a number must follow, although a lone page is accepted.
    EXPECT_EQ(apply({{TOKEN_PAGE, "page", 0}, {TOKEN_EQUAL, "=", 0}}).result, -1);
    EXPECT_EQ(apply({{kSilent, "silent", 0}}).flags, CtPrint::kLogCopy);
}

TEST(GlobalOptions, LogFileLevelAndModes) {
    // Naming a log file also turns the console flag off.
    Outcome named = apply({{TOKEN_SET_LOG_FILE_NAME, "logfile", 0}, {TOKEN_ALPHANUM_CONSTANT, "x.txt", 0}});
    EXPECT_EQ(named.result, 0);
    EXPECT_EQ(named.logFileName, "x.txt");
    EXPECT_EQ(named.flags, CtPrint::kLogCopy);

    // Unlike page, logfile takes its operand without an equal sign. The failure changes neither
    // the file name nor the flags.
    Outcome equal = apply({{TOKEN_SET_LOG_FILE_NAME, "logfile", 0}, {TOKEN_EQUAL, "=", 0}});
    EXPECT_EQ(equal.result, -1);
    EXPECT_EQ(equal.logFileName, "before.log");
    EXPECT_EQ(equal.flags, CtPrint::kConsole | CtPrint::kLogCopy);

    EXPECT_EQ(apply({{TOKEN_SET_LOG_FILE_NAME, "logfile", 0}}).flags, CtPrint::kLogCopy);
    EXPECT_EQ(apply({{TOKEN_SET_LOG_LEVEL, "setdbglevel", 0}}).result, -1);
    EXPECT_EQ(apply({{TOKEN_SET_LOG_LEVEL, "setdbglevel", 0}, {TOKEN_NUMBER, nullptr, 3}}).result, 0);

    Outcome fresh = apply({{kNewFile, "newfile", 0}});
    EXPECT_EQ(getCmdToolLogMode(), 1);
    EXPECT_EQ(getCtDbgLogMode(), 1);
    EXPECT_EQ(fresh.flags, CtPrint::kConsole | CtPrint::kLogCopy);

    // nolog also removes the log-copy flag, whereas newfile above changes the modes and leaves the
    // printer flags as they were.
    Outcome off = apply({{TOKEN_NOLOG, "nolog", 0}});
    EXPECT_EQ(getCmdToolLogMode(), 2);
    EXPECT_EQ(getCtDbgLogMode(), 2);
    EXPECT_EQ(off.flags, CtPrint::kConsole);
}

// The first verb with a flag decides: SHOW has none and is passed over, DOWNLOAD sets its flag,
// and the ERASE after it no longer counts. For VXONLY, one controller option means the search
// starts at index 1, where the first case has it. With two controllers it starts at index 2 and
// misses the VXONLY at index 0.
TEST(RunFlags, FirstFlaggedVerbAndVxOnlyAfterTheControllers) {
    struct Case {
        std::vector<uint16_t> verbs;    // one entry per verb
        std::vector<uint16_t> options;  // the options of every entry
        bool download, erase, setGet, vxOnly;
    } cases[] = {
        {{TOKEN_SHOW}, {TOKEN_OBJ_CONTROLLER, TOKEN_VXONLY}, false, false, false, true},
        // Among the first n options (n controller options) VXONLY is not looked for.
        {{TOKEN_SHOW}, {TOKEN_VXONLY, TOKEN_OBJ_CONTROLLER, TOKEN_OBJ_CONTROLLER}, false, false, false, false},
        {{TOKEN_SHOW, TOKEN_DOWNLOAD, TOKEN_ERASE}, {TOKEN_OBJ_CONTROLLER}, true, false, false, false},
        {{TOKEN_ERASE, TOKEN_SET}, {}, false, true, false, false},
        {{TOKEN_GET}, {}, false, false, true, false},
    };
    for (const Case& c : cases) {
        // The flags are globals, so a value left by the previous case would spoil this one.
        downloadCommand = eraseCommand = setGetCommand = vxOnlyCommand = false;
        std::vector<KeyValue> options;
        // Fill the vector completely before taking addresses from it: growth would move the
        // options and leave the entries with dangling pointers. The entries share these options
        // and don't free them.
        for (uint16_t id : c.options) options.emplace_back(id, "0");
        ArrayList<ParsedObject*> list(4);
        for (uint16_t verb : c.verbs) {
            CmdObject* entry = new CmdObject();
            entry->setTokenId(verb);
            for (KeyValue& option : options) entry->getKeyValueList()->add(&option);
            list.add(entry);
        }
        CmdToolManager::setRunFlags(&list);
        EXPECT_EQ(downloadCommand, c.download) << c.verbs[0];
        EXPECT_EQ(eraseCommand, c.erase) << c.verbs[0];
        EXPECT_EQ(setGetCommand, c.setGet) << c.verbs[0];
        EXPECT_EQ(vxOnlyCommand, c.vxOnly) << c.verbs[0];
        for (uint16_t i = 0; i < list.getCount(); ++i) delete list.get(i);
    }
    downloadCommand = eraseCommand = setGetCommand = vxOnlyCommand = false;
}

// A line that ends too early, such as "/ c ", doesn't yield its own tokens but those of the
// general help request, and the command's verb changes to match. Output is captured just to keep
// the test log quiet.
TEST(Tokenizer, FallsBackToGeneralHelp) {
    struct Case {
        const char* line;
        bool fellBack;
        std::vector<uint16_t> ids;
    } cases[] = {
        {"/ c 0 show ", false, {TOKEN_SLASH, TOKEN_OBJ_CONTROLLER, TOKEN_NUMBER, TOKEN_SHOW}},
        {"/ c ", true, {TOKEN_HELP_HELP, TOKEN_Q_MARK}},
    };
    for (const Case& c : cases) {
        CmdObject command;
        Tokenizer tokenizer;
        testing::internal::CaptureStdout();
        ArrayList<Token*>* tokens = tokenizer.tokenize(c.line, &command);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(tokens, nullptr) << c.line;
        EXPECT_EQ(tokenizer.didFallBack(), c.fellBack) << c.line;
        std::vector<uint16_t> ids;
        for (uint16_t i = 0; i < tokens->getCount(); ++i) ids.push_back(tokens->get(i)->getId());
        EXPECT_EQ(ids, c.ids) << c.line;
        EXPECT_TRUE(command.isNewSyntax());
        // fellBack counts as 1 or 0, so one of the two products is zero and the sum is the
        // expected verb.
        EXPECT_EQ(command.getTokenId(), TOKEN_HELP_VWCLI * c.fellBack + TOKEN_SHOW * !c.fellBack);
    }
}

// Covers four outcomes: accepted by the main grammar, accepted by the legacy pass, rejected
// without reaching the main grammar, and rejected by it. The last shows that the new-syntax mark
// means the main grammar ran, not that it accepted the line.
TEST(ParseDriver, LegacyAndMainPasses) {
    struct Case {
        const char* line;
        bool list;       // a token list comes back
        bool newSyntax;  // the main grammar ran on the line (the command object is marked)
    } cases[] = {
        {"/ c 0 show ", true, true},
        {"-AdpAllInfo -aALL ", true, false},
        {"v ", false, false},
        {"/ c 0 shw ", false, true},
    };
    for (const Case& c : cases) {
        g_newSyntax = false;  // as at program start
        CmdObject command;
        testing::internal::CaptureStdout();
        ArrayList<Token*>* tokens = parseCommandLine(c.line, &command);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(tokens != nullptr, c.list) << c.line;
        EXPECT_EQ(command.isNewSyntax(), c.newSyntax) << c.line;
        EXPECT_EQ(g_newSyntax, c.newSyntax) << c.line;
        if (!c.newSyntax) {
            // A line handled by the legacy pass alone must leave the command object without
            // options.
            EXPECT_EQ(command.getKeyValueList()->size(), 0u) << c.line;
        }
        if (tokens) {
            if (c.newSyntax) {
                EXPECT_EQ(tokens->get(0)->getId(), TOKEN_SLASH) << c.line;
            }
            for (uint16_t i = 0; i < tokens->getCount(); ++i) delete tokens->get(i);
            delete tokens;
        }
        // Compares addresses only. The list has been deleted by now, so g_tokenList must not be
        // dereferenced here.
        EXPECT_EQ(g_tokenList, tokens) << c.line;
    }
    // Leaves the flag in new-syntax mode for whatever runs next, whatever the last case set.
    g_newSyntax = true;
}

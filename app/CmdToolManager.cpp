// The front end's singleton: normalises, parses and hands one command to dispatch.
#include "app/CmdToolManager.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "access/QuarrixItDp.h"
#include "access/QxItControllerMgmt.h"
#include "app/ProcessorBindings.h"
#include "app/RunFlags.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "dispatch/CommandStatus.h"
#include "dispatch/CpControllerMgmt.h"
#include "frontend/legacy/LegacyParsers.h"
#include "frontend/lexer/TokenValueInt.h"
#include "frontend/lexer/TokenValueStr.h"
#include "frontend/parser/Tokenizer.h"
#include "log/LegacyLog.h"
#include "output/CommandStatus.h"
#include "output/CtPrint.h"
#include "output/OutputSink.h"

bool downloadCommand = false;
bool eraseCommand = false;
bool setGetCommand = false;
bool vxOnlyCommand = false;
bool helpMode = false;

namespace {

// The command object records the format by the output's own numbers.
static_assert(CmdObject::kOutputJson == kOutputJson && CmdObject::kOutputText == kOutputText, "output formats");

bool isObjectLetter(char c) {
    switch (toupper(static_cast<unsigned char>(c))) {
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'P':
        case 'S':
        case 'V':
            return true;
        default:
            return false;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int tokenInt(Token* token) {
    TokenValue* value = token->getValue();
    if (!value) return 0;
    if (token->getId() == TOKEN_NUMBER) {
        if (TokenValueInt* number = dynamic_cast<TokenValueInt*>(value)) return number->getIntValue();
    }
    return KeyValue::textToInt(value->toString().c_str());
}

// The operand at the iterator: consumed whatever it is; false when it is missing or no number.
bool takeNumber(ArrayListIterator<Token*>& it, int* value) {
    if (it.isEnd()) return false;
    it.current()->setUsed(1);
    if (it.current()->getId() != TOKEN_NUMBER) return false;
    *value = tokenInt(it.current());
    return true;
}

uint8_t changePrintFlags(uint8_t clear, uint8_t set) {
    CtPrint* printer = CtPrint::getInstance();
    if (!printer) return 0;
    uint8_t flags = static_cast<uint8_t>((printer->getPrintFlags() & ~clear) | set);
    printer->setPrintFlags(flags);
    return flags;
}

}  // namespace

void disableConsoleOutput() { changePrintFlags(CtPrint::kConsole, 0); }
void disableFileOutput() { changePrintFlags(CtPrint::kLogCopy, 0); }
void enableFileOutput() { changePrintFlags(0, CtPrint::kLogCopy); }

CmdToolManager::CmdToolManager() : newSyntaxCommand(false) { installProcessorBindings(); }

CmdToolManager* CmdToolManager::getInstance() {
    static CmdToolManager instance;
    return &instance;
}

int CmdToolManager::normalizeCommand(const char* line, std::string& normalized) {
    normalized.clear();
    if (!line) return 0;
    if (strstr(line, " -f ")) {
        normalized = line;
        return 0;
    }
    bool blankSeen = false;
    bool separatorSeen = false;
    bool equalSeen = false;
    long lastDroppedDigit = -1;
    for (long i = 0; line[i] != '\0'; ++i) {
        char c = line[i];
        if (c == ' ') {
            normalized += c;
            blankSeen = true;
        } else if (c == '/' || c == '\\') {
            normalized += c;
            if (!equalSeen) normalized += ' ';
            separatorSeen = true;
        } else if (isObjectLetter(c) && !blankSeen && separatorSeen && isDigit(line[i + 1])) {
            normalized += c;
            if (!helpMode) normalized += ' ';
        } else if (c == '=') {
            normalized += c;
            equalSeen = true;
        } else if (isDigit(c) && helpMode && !blankSeen && separatorSeen) {
            // Object numbers become "x", the form in which the help table names objects.
            if (lastDroppedDigit != i - 1) normalized += 'x';
            lastDroppedDigit = i;
        } else {
            normalized += c;
        }
    }
    return 0;
}

int CmdToolManager::applyGlobalOptions(ArrayList<Token*>* tokens) {
    if (!tokens) return 0;
    int result = 0;
    int number = 0;
    CtPrint* printer = CtPrint::getInstance();
    ArrayListIterator<Token*> it(tokens);
    for (it.reset(); !it.isEnd(); it.next()) {
        Token* token = it.current();
        if (!token) continue;
        switch (token->getId()) {
            case TOKEN_PAGE:
            case TOKEN_PAGEBRK:
                token->setUsed(1);
                it.next();
                if (it.isEnd()) {
                    if (printer) printer->setPageLength(24);
                    break;
                }
                if (it.current()->getId() == TOKEN_EQUAL) {
                    it.current()->setUsed(1);
                    it.next();
                }
                // After "=" as well, only a number is a page length; anything else counts as missing.
                if (!takeNumber(it, &number)) {
                    result = -1;
                    break;
                }
                if (printer) printer->setPageLength(static_cast<uint8_t>(number));
                break;
            case TOKEN_SILENT:
                token->setUsed(1);
                disableConsoleOutput();
                break;
            case TOKEN_SET_LOG_LEVEL:
                token->setUsed(1);
                it.next();
                if (!takeNumber(it, &number)) {
                    result = -1;
                    break;
                }
                setCtDbgLogLevel(static_cast<uint8_t>(number));
                break;
            case TOKEN_SET_LOG_FILE_NAME:
            case TOKEN_APP_LOG_FILE_NAME:
                token->setUsed(1);
                it.next();
                if (!it.isEnd()) {
                    Token* name = it.current();
                    name->setUsed(1);
                    if (name->getId() != TOKEN_ALPHANUM_CONSTANT) {
                        result = -1;
                        break;
                    }
                    if (printer && name->getValue()) printer->setLogFileName(name->getValue()->toString());
                }
                disableConsoleOutput();
                break;
            case TOKEN_NOLOG:
                token->setUsed(1);
                setCmdToolLogMode(2);
                setCtDbgLogMode(2);
                disableFileOutput();
                break;
            case TOKEN_NEWLOGFILE:
                token->setUsed(1);
                setCmdToolLogMode(1);
                setCtDbgLogMode(1);
                break;
            default:
                break;
        }
        if (it.isEnd()) break;
    }
    return result;
}

int CmdToolManager::printStatus(int failure, const char* description, int ctrlIndex) {
    return printCommandStatus(failure, description, ctrlIndex);
}

int CmdToolManager::processCommand(const char* line, CmdObject* command) {
    disableFileOutput();
    newSyntaxCommand = false;

    std::unique_ptr<Tokenizer> tokenizer(new Tokenizer());
    if (!command) command = new CmdObject();

    ArrayList<Token*>* tokens = tokenizer->tokenize(line, command);
    if (!command->isNewSyntax()) enableFileOutput();
    if (tokens) applyGlobalOptions(tokens);
    if (!tokens) return -1;
    if (!command->isNewSyntax()) {
        registerLegacyParsers();
        printStatus(1, "Deprecated command. Please use the new syntax.", ParsedObject::kNoController);
        return -1;
    }

    newSyntaxCommand = true;
    bool fellBack = tokenizer->didFallBack();
    tokenizer.reset();

    setGlobalOutputFormat(command->getOutputFormat());
    setOutputPageLength(static_cast<uint32_t>(command->getPageLength()));
    setOutputLineCount(0);

    ArrayList<ParsedObject*>* list = new ArrayList<ParsedObject*>(4);
    KeyValueQuery query(command->getKeyValueList());

    if (query.count(TOKEN_LOG_FILE) > 0) {
        enableFileOutput();
        std::string name = query.get(TOKEN_LOG_FILE, 0)->getValue();
        setOutputFile(name);
        if (CtPrint* printer = CtPrint::getInstance()) printer->setLogFileName(name);
        disableConsoleOutput();
    }

    bool controllerRejected = false;
    uint32_t controllerOptions = query.count(TOKEN_OBJ_CONTROLLER);
    if (controllerOptions > 0 && !fellBack) {
        char allText[12];
        snprintf(allText, sizeof allText, "%d", static_cast<int>(TOKEN_OBJ_ALL));
        bool all = query.get(TOKEN_OBJ_CONTROLLER, 0)->getValue() == allText;
        // Refused controllers answer inside the same envelope as the others.
        setControllerEntries(all ? 1 : controllerOptions);
        for (uint32_t i = 0; i < controllerOptions; ++i) {
            uint32_t index;
            if (all) {
                index = ParsedObject::kAllControllers;
                allControllers = true;
            } else {
                index = query.get(TOKEN_OBJ_CONTROLLER, i)->getUIntValue();
            }
            if (index == ParsedObject::kAllControllers || index <= ParsedObject::kLastController) {
                list->add(new CmdObject(*command, static_cast<int>(index)));
            } else {
                char text[40];
                snprintf(text, sizeof text, "Controller %u not found ", index);
                printStatus(1, text, static_cast<int>(index));
                controllerRejected = true;
            }
        }
    } else {
        list->add(command);
    }

    setRunFlags(list);

    int result = dispatchCommands(list);
    // A controller reported as not found must not let the run end as a success.
    if (controllerRejected && result == 0) result = -1;
    return result;
}

void CmdToolManager::setRunFlags(ArrayList<ParsedObject*>* list) {
    for (uint16_t i = 0; i < list->getCount(); ++i) {
        uint16_t verb = list->get(i)->getTokenId();
        if (verb == TOKEN_DOWNLOAD)
            downloadCommand = true;
        else if (verb == TOKEN_ERASE)
            eraseCommand = true;
        else if (verb == TOKEN_SET || verb == TOKEN_GET)
            setGetCommand = true;
        else
            continue;
        break;
    }

    for (uint16_t i = 0; i < list->getCount(); ++i) {
        CmdObject* entry = static_cast<CmdObject*>(list->get(i));
        LinkedList<KeyValue*>* options = entry->getKeyValueList();
        uint32_t first = KeyValueQuery(options).count(TOKEN_OBJ_CONTROLLER);
        // One walk: a failed parse can leave tens of thousands of options, too many for a look-up per position.
        uint32_t position = 0;
        for (auto it = options->begin(); it != options->end(); ++it, ++position)
            if (position >= first && *it && (*it)->getTokenId() == TOKEN_VXONLY) vxOnlyCommand = true;
    }
    QuarrixItDp::setVxOnly(vxOnlyCommand);
    QxItControllerMgmt::setMayRepair(downloadCommand || eraseCommand || setGetCommand);
}

int dispatchCommands(ArrayList<ParsedObject*>* list) {
    CpControllerMgmt* loop = CpControllerMgmt::getInstance();
    if (!loop) {
        delete list;
        return -1;
    }
    return loop->processCommands(list);
}

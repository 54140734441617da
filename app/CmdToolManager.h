// The front end's singleton: normalises, parses and hands one command to dispatch.
#pragma once

#include <string>

#include "base/ArrayList.h"
#include "command/CmdObject.h"
#include "frontend/lexer/Token.h"

class CmdToolManager {
public:
    static CmdToolManager* getInstance();
    virtual ~CmdToolManager() {}

    // Brings the object path into the scanner's spacing; returns 0.
    int normalizeCommand(const char* line, std::string& normalized);
    // Parses the line into the command object (a new one when none is given) and
    // runs it: dispatch's result, or -1.
    int processCommand(const char* line, CmdObject* command);
    // Run-wide options of the token list; 0, or -1 when an option lacks its operand.
    int applyGlobalOptions(ArrayList<Token*>* tokens);
    // Prints one "Command Status" object; returns 0.
    int printStatus(int failure, const char* description, int ctrlIndex);
    bool isNewSyntaxCommand() const { return newSyntaxCommand; }
    // From the dispatch list: the verb flags of the first entry with such a verb, and
    // vxOnlyCommand when an entry holds TOKEN_VXONLY after its controller options.
    static void setRunFlags(ArrayList<ParsedObject*>* list);

    CmdToolManager(const CmdToolManager&) = delete;
    CmdToolManager& operator=(const CmdToolManager&) = delete;

private:
    CmdToolManager();

    bool newSyntaxCommand;
};

void disableConsoleOutput();
void disableFileOutput();
void enableFileOutput();

// Hands the dispatch list to the command loop; -1 when there is none.
int dispatchCommands(ArrayList<ParsedObject*>* list);

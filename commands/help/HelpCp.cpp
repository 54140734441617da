// The help command: banner, matching usage texts or the general help text, always as text.
#include "commands/help/HelpCp.h"

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/help/HelpFilter.h"
#include "commands/help/HelpTable.h"
#include "dispatch/CpSubFactory.h"
#include "dispatch/VersionInfo.h"
#include "log/DebugLog.h"
#include "output/OutputSink.h"

namespace {

const char kNotFoundText[] = "\nCould not find help for the given combination of commands\n\n";

const char kGeneralHelpText[] =
    "help - lists all the commands with their usage. E.g. %s help\n"
    "<command> help - gives details about a particular command. E.g. %s add help\n"
    "\n"
    "List of commands:\n"
    "\n"
    "Commands   Description\n"
    "-------------------------------------------------------------------\n"
    "add        Adds/creates a new element to controller like VD,Spare..etc\n"
    "delete     Deletes an element like VD,Spare\n"
    "show       Displays information about an element\n"
    "set        Set a particular value to a property \n"
    "get        Get a particular value to a property \n"
    "compare    Compares particular value to a property\n"
    "start      Start background operation\n"
    "stop       Stop background operation\n"
    "pause      Pause background operation\n"
    "resume     Resume background operation\n"
    "download   Downloads file to given device\n"
    "expand     expands size of given drive\n"
    "insert     inserts new drive for missing\n"
    "transform  downgrades the controller\n"
    "reset      resets the controller phy\n"
    "split      splits the logical drive mirror\n"
    "/cx        Controller specific commands\n"
    "/ex        Enclosure specific commands\n"
    "/sx        Slot/PD specific commands\n"
    "/vx        Virtual drive specific commands\n"
    "/dx        Disk group specific commands\n"
    "/fall      Foreign configuration specific commands\n"
    "/px        Phy specific commands\n"
    "/lnx       Lane specific commands\n"
    "/[bbu|ov]  Battery Backup Unit, Ostrel commands\n"
    "Other aliases : tiervane, freespace, sysinfo\n"
    "\n"
    "Use a combination of commands to filter the output of help further.\n"
    "E.g. '%s cx show help' displays all the show operations on cx.\n"
    "Use verbose for detailed description E.g. '%s add  verbose help'\n"
    "Use 'page[=x]' as the last option in all the commands to set the page break.\n"
    "X=lines per page. E.g. '%s help page=10'\n"
    "Use J as the last option to print the command output in JSON format\n"
    "Command options must be entered in the same order as displayed in the help of \n"
    "the respective commands.\n"
    "Use 'nolog' option to disable debug logging. E.g. '%s show nolog'\n";

HelpVisibility runVisibility() {
    HelpVisibility v;
    v.isProcessorRegistered = [](uint16_t cpId) { return !CpSubFactory::getInstance()->isEmpty(cpId); };
    v.isOemSupported = [](uint8_t oemId) { return isOemSupportedWrap(oemId); };
    v.buildOemFlag = getBuildOemFlagWrap();
    return v;
}

}  // namespace

HelpCp::HelpCp() : table(nullptr), entryCount(0) {}

HelpCp::~HelpCp() {}

const HelpEntry* HelpCp::buildHelpTable() {
    table = getHelpTable(&entryCount);
    return table;
}

bool HelpCp::isEntryHidden(const HelpEntry& entry) const { return isHelpEntryHidden(entry, runVisibility()); }

bool HelpCp::isEntryMatching(const LinkedList<int>& words, const HelpEntry& entry) const {
    return isHelpEntryMatching(words, entry);
}

void HelpCp::promoteToVerbose(LinkedList<int>& words) const {
    promoteHelpWordsToVerbose(table, entryCount, words, runVisibility());
}

bool HelpCp::isDetailedHelp(const LinkedList<int>& words) const { return ::isDetailedHelp(words); }

int HelpCp::process(CpController* controller, CmdObject* cmd) {
    (void)controller;
    debugLog(3, "Entering HelpCp::process ");
    if (cmd == nullptr) return -1;
    KeyValueQuery options(cmd->getKeyValueList());
    // The general help text and the version print no rows: the table and the words wait.
    const bool printsRows = options.count(TOKEN_HELP_HELP) == 0 && options.count(TOKEN_CLIVERSION) == 0;
    LinkedList<int> helpWords;
    bool detailed = false;
    if (printsRows) {
        buildHelpTable();
        // One walk over the options: a help line may carry tens of thousands of words.
        LinkedList<KeyValue*>* list = cmd->getKeyValueList();
        if (list != nullptr) {
            for (auto it = list->begin(); it != list->end(); ++it)
                if (*it != nullptr && (*it)->getTokenId() == TOKEN_HELP_TAG)
                    helpWords.pushBack(static_cast<int>((*it)->getUIntValue()));
        }
        promoteToVerbose(helpWords);
        helpWords = distinctHelpWords(helpWords);
        detailed = isDetailedHelp(helpWords);
    }

    // Help always prints text, whatever the command asked for.
    setGlobalOutputFormat(kOutputText);
    json::Writer* writer = getCurrentWriter();
    if (writer == nullptr) return -1;
    writer->printf(kVersionBannerFormat, getProgramName(true), getCliVersionText(), getBuildYear());

    int result = 0;
    if (options.count(TOKEN_HELP_HELP) > 0) {
        printHelpText(kGeneralHelpText);
        result = -1;
    } else if (printsRows) {
        const HelpVisibility visibility = runVisibility();
        uint32_t printed = 0;
        for (uint32_t i = 0; i < entryCount; ++i) {
            if (!isHelpEntryShown(helpWords, table[i], visibility)) continue;
            table[i].print();
            ++printed;
            if (detailed) writer->print("\n\n");
        }
        if (printed == 0) {
            writer->print(kNotFoundText);
            printHelpText(kGeneralHelpText);
            result = -1;
        }
    }
    finishControllerOutput();
    VWCliRootCp::answerPrinted = true;
    return result;
}

// The help command processor: prints the banner and the help-table rows a request selects.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "base/LinkedList.h"
#include "commands/help/HelpEntry.h"
#include "dispatch/VWCliRootCp.h"

class HelpCp : public VWCliRootCp {
public:
    HelpCp();
    ~HelpCp() override;

    // Returns 0, or -1 when the general help text was printed.
    int process(CpController* controller, CmdObject* cmd) override;

    static HelpCp* createCp(uint16_t typeCode) { return cprow::create<HelpCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<HelpCp>(); }

    // Builds the help table on the first call; records its start and row count.
    const HelpEntry* buildHelpTable();

    bool isEntryHidden(const HelpEntry& entry) const;
    bool isEntryMatching(const LinkedList<int>& words, const HelpEntry& entry) const;
    void promoteToVerbose(LinkedList<int>& words) const;
    bool isDetailedHelp(const LinkedList<int>& words) const;

private:
    const HelpEntry* table;
    uint32_t entryCount;
};

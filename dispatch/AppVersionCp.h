// The processor of the version verb and the help words of the older command form.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "dispatch/CommandProcessor.h"
#include "dispatch/CpRow.h"

class AppVersionCp : public CommandProcessor {
public:
    int process(CpController* cpController, CmdObject* cmd) override;

    static AppVersionCp* createCp(uint16_t typeCode) { return cprow::create<AppVersionCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<AppVersionCp>(); }

    // The checks on a help word's argument, after the banner: prints the complaint for an
    // unknown word. Always 0.
    static int checkHelpArgument(const char* argument);
};

// Prints text through the console printer without flushing.
void ctPrintText(const char* text);

// The three registration procedures that fill the verb and processor registries.
#pragma once

#include <cstdint>

#include "dispatch/CommandProcessor.h"
#include "dispatch/ProcessorTable.h"
#include "frontend/model/ArrayList.h"

// AppVersionCp's verbs; registered once (a second creator would never be asked).
void registerAppVersionProcessor();
// Each family's table, at most once per run.
void registerItFamilyProcessors();
void registerRaidFamilyProcessors();

// What the build knows of the class a row names (for checks of the table against the classes).
struct CpRowClass {
    bool present;
    CpCreator creator;                            // empty when not present
    ArrayList<unsigned short>* (*tokenIdList)();  // null when not present
};
CpRowClass describeRowClass(uint16_t rowIndex);

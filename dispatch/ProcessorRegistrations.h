// The three registration procedures that fill the verb and processor registries.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "dispatch/CommandProcessor.h"
#include "dispatch/ProcessorTable.h"

// AppVersionCp's verbs; registered once (a second creator would never be asked).
void registerAppVersionProcessor();
// Each family's table, at most once per run.
void registerItFamilyProcessors();
void registerRaidFamilyProcessors();

// The class a row names: its creator and its id list (for checks of the table against the classes).
struct CpRowClass {
    CpCreator creator;
    ArrayList<unsigned short>* (*tokenIdList)();
};
// Row rowIndex's class; an empty creator and no list past the last row or before the bindings.
CpRowClass describeRowClass(uint16_t rowIndex);

// One row of the table bound to its class; the program supplies the bindings, one per row
// in table order, before the first command (until then no row registers anything).
struct CpRowBinding {
    void (*registerRow)();
    CpRowClass (*describe)();
};
void setProcessorBindings(const CpRowBinding* rows, uint16_t count);

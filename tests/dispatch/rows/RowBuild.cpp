// Compiled, not run, by RowBuildTest.cmake: without a macro the fixture table and its class
// build; each macro breaks one rule, and the build stops with that rule's diagnostic.
#define RAV_PROCESSOR_TABLE "tests/dispatch/rows/FixtureTable.def"
#include "dispatch/CpRow.h"
#include "dispatch/CpRowBinding.h"

#ifndef FIXTURE_CLASS_MISSING
class FixtureCp : public CommandProcessor {
public:
    int process(CpController*, CmdObject*) override { return 0; }
    static FixtureCp* createCp(uint16_t typeCode) { return cprow::create<FixtureCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<FixtureCp>(); }
};
#endif

#ifdef FIXTURE_CLASS_WITHOUT_ROW
class StrayCp : public CommandProcessor {
public:
    int process(CpController*, CmdObject*) override { return 0; }
    static StrayCp* createCp(uint16_t typeCode) { return cprow::create<StrayCp>(typeCode); }
};
#endif

#define RAV_CP_ROW(family, cls, registry, ids, types) cprow::binding<cls, CpRegistry::registry>(),
const CpRowBinding kFixtureBindings[] = {
#include RAV_PROCESSOR_TABLE
};
#undef RAV_CP_ROW

// Wires the element creators and the data-source creators into their factories.
#include "model/RaidModelCreators.h"

#include <vector>

#include "model/Adapter.h"
#include "model/ArrayHmg.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementFactory.h"
#include "model/RmDataFactory.h"
#include "model/Span.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

namespace {

// The function-local static is built on first call, so a registration that runs during static
// initialisation finds a live vector whatever order the program's files initialise in.
std::vector<SourceFunction>& pendingSources() {
    static std::vector<SourceFunction> creators;
    return creators;
}

}  // namespace

// Queues the pointer without touching the factory; a creator added after registerRaidModelCreators
// has run does not reach it.
void addRmDataCreator(SourceFunction creator) { pendingSources().push_back(creator); }

// Must run before the first model is made. The queue is not emptied, so a second call would add
// the same source creators to RmDataFactory again.
void registerRaidModelCreators() {
    typedef RaidElementFactory::Creator Creator;
    RaidElementFactory* elements = RaidElementFactory::getInstance();
    elements->registerCreator(RaidElementFactory::kAdapter, bindFunction<Creator>(&Adapter::create));
    elements->registerCreator(RaidElementFactory::kPhysicalDevice, bindFunction<Creator>(&PhysicalDevice::create));
    elements->registerCreator(RaidElementFactory::kVirtualDisk, bindFunction<Creator>(&VirtualDisk::create));
    elements->registerCreator(RaidElementFactory::kArrayHmg, bindFunction<Creator>(&ArrayHmg::create));
    elements->registerCreator(RaidElementFactory::kDiskGroup, bindFunction<Creator>(&DiskGroup::create));
    elements->registerCreator(RaidElementFactory::kSpare, bindFunction<Creator>(&Spare::create));
    elements->registerCreator(RaidElementFactory::kSpan, bindFunction<Creator>(&Span::create));
    RmDataFactory* sources = RmDataFactory::getInstance();
    // Queue order becomes registration order, and so the order in which RmDataFactory::create
    // tries the sources.
    for (SourceFunction creator : pendingSources())
        sources->registerCreator(bindFunction<RmDataFactory::Creator>(creator));
}

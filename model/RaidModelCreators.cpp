// Wires the element creators and the data-source creators into their factories.
#include "model/RaidModelCreators.h"

#include <vector>

#include "model/Adapter.h"
#include "model/ArrayHmg.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementFactory.h"
#include "model/Span.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

namespace {

std::vector<RmDataFactory::Creator>& pendingSources() {
    static std::vector<RmDataFactory::Creator> creators;
    return creators;
}

}  // namespace

void addRmDataCreator(RmDataFactory::Creator creator) { pendingSources().push_back(creator); }

void registerRaidModelCreators() {
    RaidElementFactory* elements = RaidElementFactory::getInstance();
    elements->registerCreator(RaidElementFactory::kAdapter, &Adapter::create);
    elements->registerCreator(RaidElementFactory::kPhysicalDevice, &PhysicalDevice::create);
    elements->registerCreator(RaidElementFactory::kVirtualDisk, &VirtualDisk::create);
    elements->registerCreator(RaidElementFactory::kArrayHmg, &ArrayHmg::create);
    elements->registerCreator(RaidElementFactory::kDiskGroup, &DiskGroup::create);
    elements->registerCreator(RaidElementFactory::kSpare, &Spare::create);
    elements->registerCreator(RaidElementFactory::kSpan, &Span::create);
    RmDataFactory* sources = RmDataFactory::getInstance();
    for (RmDataFactory::Creator creator : pendingSources()) sources->registerCreator(creator);
}

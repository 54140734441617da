// The hot-spare block of a drive report.
#include "dispatch/SpareInfo.h"

#include <string>

#include "document/Resource.h"
#include "model/PhysicalDevice.h"
#include "model/Spare.h"

// Turns a spare's model state into report fields, with getPdSpareInfo as the entry that starts
// from a drive. A null spare leaves info untouched.
int32_t getSpareInfo(Spare* spare, json::Object& info) {
    if (!spare) return 0;
    // The noun follows the terminology set in force at this call, so an earlier report may word
    // the same spare differently.
    const std::string word = Resource::getInstance()->getTerm(Resource::TERM_SPARE);
    info["Type"] = json::String((spare->isDedicated() ? "Dedicated " : "Global ") + word);
    uint8_t affinity = 0, revertible = 0;
    spare->getEnclAffinity(&affinity);
    spare->isRevertible(&revertible);
    info["Enclosure Affinity"] = json::String(affinity ? "Yes" : "No");
    info["Revertible"] = json::String(revertible ? "Yes" : "No");
    if (spare->isDedicated()) info["Dedicated Array(s)"] = json::String(spare->getDedicatedArrayText());
    return 0;
}

int32_t getPdSpareInfo(PhysicalDevice* pd, json::Object& info) {
    return pd && pd->getSpare() ? getSpareInfo(pd->getSpare(), info) : 0;
}

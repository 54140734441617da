// A request for a new virtual drive.
#include "model/UnConfiguredVd.h"

#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/RaidElementId.h"
#include "model/RaidLevelTable.h"
#include "model/RaidManager.h"

UnConfiguredVd::UnConfiguredVd(Controller* controller, uint8_t ioPolicy, uint8_t readPolicy, uint8_t writePolicy,
                               uint8_t alwaysWriteBack, uint8_t nonShared)
    : spareDrives(new ArrayList<PhysicalDevice*>(1)),
      controller(controller),
      ioPolicy(ioPolicy),
      readPolicy(readPolicy),
      writePolicy(writePolicy),
      alwaysWriteBack(alwaysWriteBack),
      nonShared(nonShared) {
    Adapter* own = adapter();
    if (!own || own->getDefaultDiskCachePolicy(&diskCachePolicy) != 0) diskCachePolicy = 0;
}

UnConfiguredVd::~UnConfiguredVd() {
    delete spareDrives;
    delete vdId;
}

Adapter* UnConfiguredVd::adapter() const {
    RaidManager* manager = RaidManager::getInstance(controller);
    Adapter* own = nullptr;
    if (!manager || manager->getAdapter(&own) != 0) return nullptr;
    return own;
}

bool UnConfiguredVd::readDefaults() {
    Adapter* own = adapter();
    if (!own) return false;
    uint8_t slicing = 0, srl03 = 0;
    if (own->getDefaultStrpSz(&stripCode) != 0 || own->getDefaultCachePolicy(&ioPolicy) != 0 ||
        own->getDefaultRdPolicy(&readPolicy) != 0 || own->getDefaultWrPolicy(&writePolicy) != 0 ||
        own->getDefaultWriteCacheBadBBU(&alwaysWriteBack) != 0 || own->isSlicingSupportedWithSpanning(&slicing) != 0 ||
        own->isSRL03Supported(&srl03) != 0)
        return false;
    return !(slicing && srl03);
}

int32_t UnConfiguredVd::getStripeSize(uint8_t code, int32_t* outKb) {
    if (code == 0)
        *outKb = 0;
    else if (code <= 13)
        *outKb = 1 << (code - 1);
    else
        *outKb = -1;
    return 0;
}

int32_t UnConfiguredVd::isGreaterThanMinVdSize(uint64_t sizeKb, uint8_t drives, uint8_t raidLevel, uint8_t stripCode,
                                               uint8_t spans) {
    int32_t strip = 0;
    getStripeSize(stripCode, &strip);
    if (strip == -1) {
        debugLog(3, "Invalid StripeSize.\n");
        return -1;
    }
    if (strip == 0) {
        sizeKb *= 2;
        strip = 1;
    }
    int64_t dataDrives = RaidLevelTable::rule(raidLevel, RaidLevelTable::kMinimumSize).dataDrives(drives, spans);
    if (dataDrives < 0) dataDrives = 0;
    if (sizeKb < (1ULL << 32) && sizeKb < static_cast<uint64_t>(strip) * static_cast<uint64_t>(dataDrives)) {
        debugLog(3, "Exit UnConfiguredVd::isGreaterThanMinVdSize return false\n");
        return -1;
    }
    return 0;
}

int32_t UnConfiguredVd::setRaidLevel(uint8_t level) {
    raidLevel = level;
    Adapter* own = adapter();
    uint32_t oem = 0;
    if (own && own->getOem(&oem) == 0 && oem == 2) writePolicy = 0;
    return 0;
}

int32_t UnConfiguredVd::getStripeAlignMask(uint64_t* out) const {
    *out = stripCode < 64 ? ~0ULL << stripCode : 0;
    return 0;
}

uint64_t UnConfiguredVd::align(uint64_t blocks) const {
    uint64_t mask = 0;
    getStripeAlignMask(&mask);
    return blocks & mask;
}

int32_t UnConfiguredVd::setName(const std::string& value) {
    if (value.size() > kNameLength - 1) return -1;
    name = value;
    return 0;
}

int32_t UnConfiguredVd::setVdId(VdId* id) {
    if (!id) return -1;
    delete vdId;
    vdId = id;
    return 0;
}

int32_t UnConfiguredVd::getValidVdSize(uint64_t* out) {
    if (raidLevel == kLevelUnset) return -1;
    uint64_t available = 0;
    int32_t status = getAvailableSize(&available);
    if (status == 0 && size == available) {
        *out = size;
        return 0;
    }
    return computeVdSize(out, size);
}

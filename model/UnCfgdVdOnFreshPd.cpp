// A new-VD request on unconfigured drives.
#include "model/UnCfgdVdOnFreshPd.h"

#include <algorithm>

#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidLevelTable.h"
#include "model/RaidManager.h"
#include "model/SnapShotRaidManager.h"

namespace {

// Drive counts by interface and media of a candidate list.
struct MixCounts {
    uint32_t sasHdd = 0, sataHdd = 0, sasSsd = 0, sataSsd = 0;
    uint32_t nvmeHdd = 0, nvmeSsd = 0, ahciHdd = 0, ahciSsd = 0;
};

MixCounts countCandidates(ArrayList<PhysicalDevice*>* list) {
    MixCounts c;
    for (uint16_t i = 0; i < list->getCount(); ++i) {
        PhysicalDevice* pd = list->get(i);
        uint8_t interface = 0, media = 0;
        if (!pd || pd->getDeviceInterface(&interface) != 0 || pd->getPhyDeviceType(&media) != 0) continue;
        bool ssd = media != 0;
        switch (interface) {
            case 2:
                ++(ssd ? c.sasSsd : c.sasHdd);
                break;
            case 3:
                ++(ssd ? c.sataSsd : c.sataHdd);
                break;
            case 5:
                ++(ssd ? c.nvmeSsd : c.nvmeHdd);
                break;
            case 6:
                ++(ssd ? c.ahciSsd : c.ahciHdd);
                break;
            default:
                break;
        }
    }
    return c;
}

}  // namespace

uint64_t getMinPdSizeOfList(ArrayList<PhysicalDevice*>* list) {
    uint64_t smallest = 0;
    bool any = false;
    for (uint16_t i = 0; list && i < list->getCount(); ++i) {
        uint64_t size = 0;
        if (!list->get(i) || list->get(i)->getCoercedSize(&size) != 0) continue;
        if (!any || size < smallest) smallest = size;
        any = true;
    }
    return smallest;
}

uint64_t getMinPdSizeOfSpans(SpanPdLists* spans) {
    uint64_t smallest = 0;
    bool any = false;
    for (uint16_t i = 0; spans && i < spans->getCount(); ++i) {
        if (!spans->get(i) || spans->get(i)->getCount() == 0) continue;
        uint64_t size = getMinPdSizeOfList(spans->get(i));
        if (!any || size < smallest) smallest = size;
        any = true;
    }
    return smallest;
}

UnCfgdVdOnFreshPd* UnCfgdVdOnFreshPd::create(Controller* controller) {
    UnCfgdVdOnFreshPd* request = new UnCfgdVdOnFreshPd(controller);
    if (!request->readDefaults()) {
        delete request;
        return nullptr;
    }
    return request;
}

int32_t UnCfgdVdOnFreshPd::buildPdList() {
    RaidManager* manager = RaidManager::getInstance(controller);
    ArrayList<PhysicalDevice*>* uncfg = nullptr;
    if (!manager) return -1;
    int32_t status = manager->getUncfgPdList(&uncfg);
    if (status != 0) return status;
    ArrayList<PhysicalDevice*>* list = new ArrayList<PhysicalDevice*>(4);
    for (uint16_t i = 0; uncfg && i < uncfg->getCount(); ++i) {
        PhysicalDevice* pd = uncfg->get(i);
        uint8_t configurable = 0;
        if (!pd) {
            delete list;
            return -1;
        }
        if (pd->isConfigurable(&configurable) == 0 && configurable == 1) list->add(pd);
    }
    if (list->getCount() == 0) {
        delete list;
        return -1;
    }
    delete candidates;
    candidates = list;
    return 0;
}

int32_t UnCfgdVdOnFreshPd::getConfigurableRaidLevelList(ArrayList<uint8_t>** out, uint8_t ssdOnly) {
    if (!candidates) return -1;
    SnapShotRaidManager* manager = dynamic_cast<SnapShotRaidManager*>(RaidManager::getInstance(controller));
    Adapter* own = adapter();
    if (!manager || !own) return -1;
    const DriveMixMatrix& matrix = manager->getDriveMixMatrix();
    MixCounts c = countCandidates(candidates);
    uint32_t ssd = c.sasSsd + c.sataSsd, hdd = c.sasHdd + c.sataHdd;
    uint32_t usable = ssd + hdd;
    if (!matrix.getSsdInterfaceMix()) {
        usable -= std::min(c.sasSsd, c.sataSsd);
        ssd = std::max(c.sasSsd, c.sataSsd);
    }
    if (!matrix.getHddInterfaceMix()) {
        usable -= std::min(c.sasHdd, c.sataHdd);
        hdd = std::max(c.sasHdd, c.sataHdd);
    }
    if (!matrix.getHddSsdMix()) usable -= std::min(ssd, hdd);
    if (ssdOnly) usable = ssd;
    if (c.nvmeSsd + c.nvmeHdd) usable = std::max(usable, std::max(c.nvmeSsd, c.nvmeHdd));
    if (c.ahciSsd + c.ahciHdd) usable = std::max(usable, std::max(c.ahciSsd, c.ahciHdd));

    ArrayList<uint8_t>* supported = nullptr;
    if (own->getSupportedRaidLevels(&supported) != 0 || !supported) return -1;
    ArrayList<uint8_t>* levels = new ArrayList<uint8_t>(4);
    for (uint16_t i = 0; i < supported->getCount(); ++i) {
        uint8_t level = supported->get(i), spansMin = 0, drivesMin = 0;
        if (own->getMinSpanCount(&spansMin, level) != 0 || own->getMinPdPerSpan(&drivesMin, level) != 0) continue;
        if (static_cast<uint32_t>(spansMin) * drivesMin <= usable) levels->add(level);
    }
    delete supported;
    if (levels->getCount() == 0) {
        delete levels;
        return -1;
    }
    *out = levels;
    return 0;
}

int32_t UnCfgdVdOnFreshPd::isPdUsable(PhysicalDevice* pd) {
    SnapShotRaidManager* manager = dynamic_cast<SnapShotRaidManager*>(RaidManager::getInstance(controller));
    Adapter* own = adapter();
    if (!candidates || !pd || !manager || !own) return 0;
    uint8_t interface = 0, media = 0;
    if (pd->getDeviceInterface(&interface) != 0 || pd->getPhyDeviceType(&media) != 0) return 0;
    if (interface == 5 || interface == 6) return 1;
    if (interface != 2 && interface != 3) return 0;
    const DriveMixMatrix& matrix = manager->getDriveMixMatrix();
    uint8_t own_class = SnapShotRaidManager::driveClass(pd);
    uint32_t count = 0, sasSsd = 0, otherSsd = 0, sasHdd = 0, otherHdd = 0;
    for (uint16_t i = 0; i < candidates->getCount(); ++i) {
        PhysicalDevice* other = candidates->get(i);
        if (!other) continue;
        uint8_t cls = SnapShotRaidManager::driveClass(other);
        if (!matrix.isAllowed(own_class, cls)) continue;
        ++count;
        if (cls == kSasSsd) ++sasSsd;
        if (cls == kOtherSsd) ++otherSsd;
        if (cls == kSasHdd) ++sasHdd;
        if (cls == kOtherHdd) ++otherHdd;
    }
    if (matrix.getHddSsdMix()) {
        bool ssd = media != 0;
        if (!ssd && !matrix.getSsdInterfaceMix() && matrix.getHddInterfaceMix()) count -= std::min(sasSsd, otherSsd);
        if (ssd && !matrix.getHddInterfaceMix() && matrix.getSsdInterfaceMix()) count -= std::min(sasHdd, otherHdd);
    }
    uint8_t spansMin = 0, drivesMin = 0;
    if (own->getMinSpanCount(&spansMin, raidLevel) != 0 || own->getMinPdPerSpan(&drivesMin, raidLevel) != 0) return 0;
    return count >= static_cast<uint32_t>(spansMin) * drivesMin ? 1 : 0;
}

int32_t UnCfgdVdOnFreshPd::canAddPdToSpan(PhysicalDevice* pd) {
    if (!candidates || !pd || raidLevel == kLevelUnset) return 0;
    if (!spans || spans->getCount() == 0) return 1;
    RaidManager* manager = RaidManager::getInstance(controller);
    Adapter* own = adapter();
    if (!manager || !own) return 0;
    ArrayList<PhysicalDevice*>* last = spans->get(spans->getCount() - 1);
    if (!last) return 0;
    if (manager->isPdCompatibleWithPdList(pd, last) != 1) return 0;
    uint8_t r1e = 0;
    own->isEnhancedRaid1Esupported(&r1e);
    if (r1e && raidLevel == 32) return 1;
    uint8_t limit = 0, maxSpans = 0;
    if (own->isMultiSpanRaidLevel(raidLevel))
        limit = pdsPerSpan;
    else if (own->getMaxPdPerSpan(&limit, raidLevel) != 0)
        return 0;
    if (last->getCount() < limit) return 1;
    if (own->getMaxSpanCount(&maxSpans, raidLevel) != 0) return 0;
    return spans->getCount() < maxSpans ? 1 : 0;
}

int32_t UnCfgdVdOnFreshPd::getPdsPerSpan(uint8_t* out) const {
    if (pdsPerSpan == 0) return -1;
    *out = pdsPerSpan;
    return 0;
}

int32_t UnCfgdVdOnFreshPd::setPdsPerSpan(uint8_t count) {
    pdsPerSpan = RaidLevelTable::evenDrivesPerSpan(raidLevel) ? static_cast<uint8_t>(count & ~1u) : count;
    return 0;
}

int32_t UnCfgdVdOnFreshPd::isSpanLayoutValid(uint8_t* out) {
    *out = 0;
    Adapter* own = adapter();
    if (!spans || raidLevel == kLevelUnset || !own) return -1;
    bool multi = own->isMultiSpanRaidLevel(raidLevel) != 0;
    if (multi && pdsPerSpan == 0) return 0;
    uint8_t minPd = 0, maxPd = 0, maxSpans = 0, minSpans = 0, r1e = 0;
    int32_t status;
    if ((status = own->getMinPdPerSpan(&minPd, raidLevel)) != 0) return status;
    if ((status = own->getMaxPdPerSpan(&maxPd, raidLevel)) != 0) return status;
    if ((status = own->getMaxSpanCount(&maxSpans, raidLevel)) != 0) return status;
    if ((status = own->getMinSpanCount(&minSpans, raidLevel)) != 0) return status;
    own->isEnhancedRaid1Esupported(&r1e);
    bool r1eLevel = r1e && RaidLevelTable::evenDrivesPerSpan(raidLevel);
    if ((spans->getCount() < minSpans || spans->getCount() > maxSpans) && !r1eLevel) return -1;
    for (uint16_t i = 0; i < spans->getCount(); ++i) {
        uint32_t n = spans->get(i) ? spans->get(i)->getCount() : 0;
        if (RaidLevelTable::evenDrivesPerSpan(raidLevel) && (n % 2) != 0) return -1;
        if (multi && !(raidLevel == 32 && r1e) && n != pdsPerSpan) return -1;
        if (n > maxPd || n < minPd) return -1;
    }
    *out = 1;
    return 0;
}

int32_t UnCfgdVdOnFreshPd::getAvailableSize(uint64_t* out) {
    uint8_t valid = 0;
    int32_t status = isSpanLayoutValid(&valid);
    // A layout that is not valid (yet) produces no size; the check's status is the answer.
    if (status != 0 || !valid) return status;
    uint8_t srl03 = 0;
    Adapter* own = adapter();
    if (!own || own->isSRL03Supported(&srl03) != 0) srl03 = 0;
    RaidRule rule = RaidLevelTable::rule(raidLevel, RaidLevelTable::kFreshCapacity);
    uint64_t overall = getMinPdSizeOfSpans(spans), total = 0;
    for (uint16_t i = 0; i < spans->getCount(); ++i) {
        uint64_t drive = align(srl03 ? getMinPdSizeOfList(spans->get(i)) : overall), data = 0;
        if (!rule.capacity(drive, spans->get(i)->getCount(), &data)) return -1;
        total += data;
    }
    *out = total;
    return 0;
}

int32_t UnCfgdVdOnFreshPd::computeVdSize(uint64_t* out, uint64_t requested) {
    Adapter* own = adapter();
    if (!own) return -1;
    if (raidLevel == kLevelUnset || !spans || spans->getCount() == 0 || !spans->get(0) ||
        spans->get(0)->getCount() == 0)
        return -1;
    uint8_t valid = 0;
    int32_t status = isSpanLayoutValid(&valid);
    if (status != 0) return status;
    if (!valid) return -1;
    uint32_t n = spans->get(0)->getCount(), count = spans->getCount();
    uint64_t perSpan = requested / count, mask = 0, one = 0;
    getStripeAlignMask(&mask);
    RaidRule rule = RaidLevelTable::rule(raidLevel, RaidLevelTable::kRequest);
    uint8_t r1e = 0;
    own->isEnhancedRaid1Esupported(&r1e);
    if (rule.isMirror() && r1e && !(count == 1 && n <= 2)) {
        // An enhanced mirror spreads the size over the drives of all spans.
        uint32_t total = 0;
        for (uint16_t i = 0; i < spans->getCount(); ++i) total += spans->get(i)->getCount();
        return rule.fit(requested, total, mask, out) ? 0 : -1;
    }
    if (!rule.fit(perSpan, n, mask, &one)) return -1;
    *out = count * one;
    return 0;
}

int32_t UnCfgdVdOnFreshPd::checkVdSize(uint64_t* out) {
    *out = 0;
    uint64_t available = 0;
    int32_t status = getAvailableSize(&available);
    if (status != 0) return status;
    if (available == 0) return 0;
    if (size > available) return -1;
    Adapter* own = adapter();
    uint8_t slicing = 0;
    if (own && own->isMultiSpanRaidLevel(raidLevel) &&
        (own->isSlicingSupportedWithSpanning(&slicing) != 0 || !slicing) && size < available)
        return -1;
    *out = 1;
    return 0;
}

int32_t UnCfgdVdOnFreshPd::getPossiblePdsPerSpan(uint8_t* out) {
    Adapter* own = adapter();
    if (!candidates || !own || raidLevel == kLevelUnset) return -1;
    uint8_t minSpans = 0, minPd = 0, maxPd = 0;
    int32_t status;
    if ((status = own->getMinSpanCount(&minSpans, raidLevel)) != 0) return status;
    if ((status = own->getMinPdPerSpan(&minPd, raidLevel)) != 0) return status;
    if ((status = own->getMaxPdPerSpan(&maxPd, raidLevel)) != 0) return status;
    if (minSpans == 0) return -1;
    uint32_t perSpan = candidates->getCount() / minSpans;
    if (RaidLevelTable::evenDrivesPerSpan(raidLevel)) perSpan &= ~1u;
    if (perSpan < minPd) perSpan = 0;
    if (perSpan > maxPd) perSpan = maxPd;
    *out = static_cast<uint8_t>(perSpan);
    return 0;
}

int32_t UnCfgdVdOnFreshPd::candidatesOf(uint8_t wanted, ArrayList<PhysicalDevice*>** out) {
    if (!candidates) return -1;
    ArrayList<PhysicalDevice*>* list = new ArrayList<PhysicalDevice*>(4);
    for (uint16_t i = 0; i < candidates->getCount(); ++i) {
        uint8_t interface = 0;
        if (candidates->get(i) && candidates->get(i)->getDeviceInterface(&interface) == 0 && interface == wanted)
            list->add(candidates->get(i));
    }
    *out = list;
    return 0;
}

// New VDs: the configuration-add record on fresh drives and on a drive group's free space,
// the cache-policy byte, free target ids, the commit and the drive spin-up before it.
#include <algorithm>
#include <cstring>
#include <set>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/QxExpLd.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "mfi/MfiCommand.h"
#include "mfi/RmDataMfi.h"
#include "mfi/VdIdMfi.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidLevelTable.h"
#include "model/RaidManager.h"
#include "model/UnCfgdVdOnFreeSpOnPd.h"
#include "model/UnCfgdVdOnFreshPd.h"
#include "model/VirtualDisk.h"

namespace {

const uint32_t kLdRecordSize = sizeof(VX_LD_CONFIG);
const uint32_t kSpareRecordSize = sizeof(VX_SPARE);

// The record's header, sized for its counts in the controller's layout.
void startRecord(std::vector<uint8_t>* out, ArrayLayout layout, uint16_t arrays, uint16_t spares) {
    uint32_t size = configRecordSize(layout, arrays, 1, spares);
    out->assign(size, 0);
    VX_CONFIG_HEADER h;
    std::memset(&h, 0, sizeof(h));
    h.size = size;
    h.arrayCount = arrays;
    h.arraySize = static_cast<uint16_t>(arrayRecordSize(layout));
    h.logDrvCount = 1;
    h.logDrvSize = kLdRecordSize;
    h.sparesCount = spares;
    h.sparesSize = kSpareRecordSize;
    std::memcpy(out->data(), &h, sizeof(h));
}

VX_LD_CONFIG* ldOf(std::vector<uint8_t>* record, ArrayLayout layout, uint16_t arrays) {
    return reinterpret_cast<VX_LD_CONFIG*>(record->data() + configLdOffset(layout, arrays, 0));
}

// Array references for new arrays: none that the configuration uses already.
std::vector<uint16_t> freshArrayRefs(const CfgRecord* cfg, uint32_t count) {
    std::set<uint16_t> used;
    for (uint32_t i = 0; i < cfg->arrayCount(); ++i) used.insert(cfg->array(i).arrayRef);
    std::vector<uint16_t> refs;
    for (uint32_t ref = 0; ref <= 0xFFFF && refs.size() < count; ++ref)
        if (used.count(static_cast<uint16_t>(ref)) == 0) refs.push_back(static_cast<uint16_t>(ref));
    return refs;
}

// Blocks each drive of a span gives the LD: perSpan is the requested size over the spans. A
// mirror over several arrays may instead split the whole size over all its drives, to a strip.
bool spanBlocks(uint8_t level, uint64_t perSpan, uint64_t requested, uint8_t n, uint32_t total, bool splitMirror,
                uint8_t e, uint64_t mask, uint64_t* out) {
    RaidRule rule = RaidLevelTable::rule(level, RaidLevelTable::kFreshRecord);
    if (rule.isMirror() && splitMirror) return RaidLevelTable::splitMirrorBlocks(requested, total, e, mask, out);
    return rule.perDrive(perSpan, n, out);
}

void writeName(VX_LD_PROPERTIES* p, const std::string& name) {
    size_t n = std::min(name.size(), sizeof(p->name) - 1);
    std::memcpy(p->name, name.data(), n);
    p->name[n] = '\0';
}

// Dedicated spares for every array of the record, from the request's spare drives.
int32_t writeSpares(std::vector<uint8_t>* record, ArrayLayout layout, const std::vector<uint16_t>& refs,
                    ArrayList<PhysicalDevice*>* drives, uint16_t count) {
    for (uint16_t k = 0; k < count; ++k) {
        PhysicalDevice* pd = drives != nullptr && k < drives->getCount() ? drives->get(k) : nullptr;
        if (pd == nullptr) return -1;
        VX_SPARE spare;
        std::memset(&spare, 0, sizeof(spare));
        int32_t status = pd->getDeviceId(&spare.deviceId);
        if (status == 0) status = pd->getSeqNum(&spare.seqNum);
        if (status != 0) return status;
        spare.spareType = kSpareDedicated | kSpareRevertible;
        spare.arrayCount = static_cast<uint8_t>(refs.size());
        for (size_t i = 0; i < refs.size() && i < kMaxSpareArrays; ++i) spare.arrayRef[i] = refs[i];
        std::memcpy(record->data() + configSpareOffset(layout, static_cast<uint32_t>(refs.size()), 1, k), &spare,
                    sizeof(spare));
    }
    return 0;
}

// What the new LD takes from the request, read once; the first failing getter ends the fill.
struct Request {
    uint8_t level = 0, strip = 0, diskCache = 0, encryption = 0, emulation = 0, bypassSize = 0, bypassMode = 0;
    uint8_t cacheVd = 0, power = 0, unmap = 0, pi = 0, nonShared = 0, spares = 0, init = 0;
    uint8_t flagA = 0, flagB = 0, flagC = 0;
    uint64_t size = 0;
    std::string name;
    ArrayList<PhysicalDevice*>* spareDrives = nullptr;
};

int32_t readRequest(UnConfiguredVd* r, Request* f) {
    int32_t s;
    if ((s = r->getRaidLevel(&f->level)) != 0 || (s = r->getStripeSizeExp(&f->strip)) != 0 ||
        (s = r->getDiskCachePolicy(&f->diskCache)) != 0 || (s = r->getEncryptionType(&f->encryption)) != 0 ||
        (s = r->getEmulationType(&f->emulation)) != 0 || (s = r->getCacheBypass(&f->bypassSize, &f->bypassMode)) != 0 ||
        (s = r->getCacheVd(&f->cacheVd)) != 0 || (s = r->getPowerSavePolicy(&f->power)) != 0 ||
        (s = r->getUnmap(&f->unmap)) != 0 || (s = r->getPiFlag(&f->pi)) != 0 ||
        (s = r->getNonShared(&f->nonShared)) != 0 || (s = r->getHotSpareOption(&f->spares)) != 0 ||
        (s = r->getInitOption(&f->init)) != 0 || (s = r->getConfigFlags(&f->flagA, &f->flagB, &f->flagC)) != 0 ||
        (s = r->getSize(&f->size)) != 0 || (s = r->getName(&f->name)) != 0 || (s = r->getPdList(&f->spareDrives)) != 0)
        return s;
    // Each spare the header counts needs its drive.
    if (f->spares > (f->spareDrives != nullptr ? f->spareDrives->getCount() : 0)) return -1;
    return 0;
}

// ldFlags bits and the cache-bypass byte's fields.
enum : uint8_t { kLdFlagNonShared = 0x04, kLdFlagUnmap = 0x10, kLdFlagForceEmulation = 0x20, kFlashVd = 0x04 };

void writeOptional(VX_LD_CONFIG* ld, const Request& f) {
    ld->properties.powerPolicy = f.power;
    ld->params.piEnabled = f.pi;
    if (f.unmap) ld->properties.ldFlags |= kLdFlagUnmap;
}

// The primary level and drives per span of a request level; false for a level no record is made for.
// Mirrors over more than two drives are RAID 1E; with enhanced RAID 1E support a mirror over
// more than two drives in all is one, and unequal spans then get 0 drives per span.
struct LevelRule {
    bool enhanced1E;     // the controller's enhanced RAID 1E support
    bool enhancedFor10;  // the enhanced rule holds for RAID 10 requests too
    bool allow1E;        // a RAID 1E request is built
};

bool primaryLevel(uint8_t level, const LevelRule& rule, uint32_t total, uint8_t d, bool unequal, uint8_t* prl,
                  uint8_t* n) {
    *n = d;
    switch (level) {
        case kRaid0:
        case kRaid00:
            *prl = 0;
            return true;
        case kRaid1:
        case kRaid10:
            if (rule.enhanced1E && total > 2 && (level == kRaid1 || rule.enhancedFor10)) {
                *prl = kRaid1E;
                if (unequal) *n = 0;
            } else {
                *prl = d > 2 ? kRaid1E : kRaid1;
            }
            return true;
        case kRaid5:
        case kRaid50:
            *prl = 5;
            return true;
        case kRaid6:
        case kRaid60:
            *prl = 6;
            return true;
        case kRaid1E:
            *prl = kRaid1E;
            return rule.allow1E;
        default:
            return false;
    }
}

void writeLevel(VX_LD_CONFIG* ld, const Request& f, uint8_t prl, uint8_t n, uint16_t spans) {
    ld->params.state = kLdOptimal;
    ld->params.numDrivesPerSpan = n;
    ld->params.prl = prl;
    ld->params.rlq = (prl == 5 || prl == 6) ? 3 : 0;
    ld->params.spanDepth = static_cast<uint8_t>(spans);
    ld->params.encryptionType = f.encryption;
    ld->params.stripeSize = f.strip;
}

}  // namespace

Adapter* RmDataMfi::adapter() {
    RaidManager* model = RaidManager::getInstance(controller);
    Adapter* a = nullptr;
    if (model == nullptr || model->getAdapter(&a) != 0) return nullptr;
    return a;
}

int32_t RmDataMfi::getCachePolicy(UnConfiguredVd* request, uint8_t* out) {
    VX_CTRL_INFO info;
    int32_t status = readCtrlInfo(controller, &info);
    // Without the controller info, write-back and cached I/O cannot be judged: no silent downgrade.
    if (status != 0) return status;
    bool memory = ctrlInfoBit(info, kCtrlInfo_memoryPresent);
    uint8_t read = 0, write = 0, io = 0, always = 0;
    if ((status = request->getReadPolicy(&read)) != 0 || (status = request->getWritePolicy(&write)) != 0 ||
        (status = request->getIoPolicy(&io)) != 0 || (status = request->getAlwaysWriteBack(&always)) != 0)
        return status;
    uint8_t policy = 0;
    if (read == 0) policy |= kLdCacheReadAhead;
    if (read == 1) policy |= kLdCacheReadAhead | kLdCacheAdaptive;
    if (write == 0 && memory) policy |= kLdCacheWriteBack;
    if (write == 3) policy |= kLdCacheWriteBack | kLdCacheWriteBackAlways;
    if (io == 0 && memory) policy |= kLdCacheCachedIo;
    if (memory && always == 1) policy |= kLdCacheWriteBackAlways;
    *out = policy;
    return 0;
}

bool RmDataMfi::isTargetIdAlreadyUsed(uint8_t targetId, uint8_t reread) {
    bool used = true;
    return readTargetIdUsed(targetId, reread, &used) != 0 || used;
}

bool RmDataMfi::isTargetIdPinned(uint8_t targetId) {
    bool pinned = true;
    return readTargetIdPinned(targetId, &pinned) != 0 || pinned;
}

int32_t RmDataMfi::readTargetIdUsed(uint8_t targetId, uint8_t reread, bool* used) {
    *used = true;
    CfgRecord* cfg = nullptr;
    // Without the configuration no id can be shown free.
    const int32_t status = mfi != nullptr ? mfi->getVxCfgData(&cfg, reread == 1 ? 1 : 0) : -1;
    if (status != 0) return status == VX_STAT_BUSY ? status : 0;
    *used = false;
    for (uint32_t j = 0; j < cfg->ldCount() && !*used; ++j) *used = cfg->ld(j)->properties.targetId == targetId;
    return 0;
}

int32_t RmDataMfi::readTargetIdPinned(uint8_t targetId, bool* pinned) {
    *pinned = true;
    Adapter* a = adapter();
    if (a == nullptr) return 0;
    uint8_t snapshot = 0, ssc = 0;
    int32_t status = a->isSnapshotSupported(&snapshot);
    if (status == VX_STAT_BUSY) return status;
    if (status != 0) snapshot = 0;
    status = a->isSSCSupported(&ssc);
    if (status == VX_STAT_BUSY) return status;
    if (status != 0) ssc = 0;
    *pinned = false;
    if (!snapshot && !ssc) return 0;
    std::vector<uint8_t> list;
    status = mfi->getPinnedTargetIdsList(&list);
    *pinned = status != 0 || targetIdListHas(list, targetId);
    return status == VX_STAT_BUSY ? status : 0;
}

int32_t RmDataMfi::getAvailableTargetId(uint8_t* out) {
    Adapter* a = adapter();
    if (a == nullptr || mfi == nullptr) return -1;
    uint8_t maximum = 0;
    int32_t status = a->getMaxAllowedVd(&maximum);
    if (status == VX_STAT_BUSY) return status;
    if (status != 0) maximum = 0;
    for (uint32_t id = 0; id < maximum; ++id) {
        const uint8_t t = static_cast<uint8_t>(id);
        bool used = true, elsewhere = true, pinned = true;
        status = readTargetIdUsed(t, 0, &used);
        if (status == 0 && !used) status = mfi->readTargetIdOnAnotherNode(t, &elsewhere);
        if (status == 0 && !used && !elsewhere) status = readTargetIdPinned(t, &pinned);
        // A busy controller tells nothing of the ids: the search ends with its answer.
        if (status != 0) return status;
        if (!used && !elsewhere && !pinned) {
            *out = t;
            return 0;
        }
    }
    *out = maximum;
    return -1;
}

namespace {

// The new LD's id (given to the request), policies, name and flags.
int32_t startLd(RmDataMfi* source, UnConfiguredVd* request, const Request& f, VX_LD_CONFIG* ld, uint8_t targetId) {
    request->setVdId(new VdIdMfi(targetId, VdIdMfi::kNoSeqNum));
    ld->properties.targetId = targetId;
    uint8_t cache = 0;
    int32_t status = source->getCachePolicy(request, &cache);
    if (status != 0) return status;
    ld->properties.currentCachePolicy = cache;
    ld->properties.defaultCachePolicy = cache;
    ld->properties.diskCachePolicy = f.diskCache;
    writeName(&ld->properties, f.name);
    if (f.nonShared & 0x01) ld->properties.ldFlags |= kLdFlagNonShared;
    if (f.emulation == 2) ld->properties.ldFlags |= kLdFlagForceEmulation;
    ld->properties.cacheBypass = static_cast<uint8_t>(((f.bypassSize & 0x07) << 2) | ((f.bypassMode & 0x07) << 5));
    ld->params.sscdType = f.cacheVd;
    return 0;
}

}  // namespace

int32_t RmDataMfi::fillWrCfgStructForFreshPds(UnCfgdVdOnFreshPd* request, std::vector<uint8_t>* out) {
    Adapter* a = adapter();
    if (request == nullptr || a == nullptr || mfi == nullptr) return -1;
    uint8_t srl03 = 0, selko = 0, slicing = 0, r1e = 0;
    int32_t status = a->isSRL03Supported(&srl03);
    if (status != 0) return status;
    if (a->isCtrlSelkoVastaRaid(&selko) != 0) selko = 0;
    if (a->isEnhancedRaid1Esupported(&r1e) != 0) r1e = 0;
    ArrayLayout layout = a->isSupportVxArrayExt() ? ArrayLayout::Extended : ArrayLayout::Standard;
    if ((status = mfi->readRecordSizes(layout)) != 0) return status;
    if ((status = a->isSlicingSupportedWithSpanning(&slicing)) != 0) return status;
    if (slicing && srl03) return -1;
    SpanPdLists* spans = *request->getSpanPdLists();
    if (spans == nullptr || spans->getCount() == 0 || spans->getCount() > kMaxLdSpans) return -1;
    uint16_t spanCount = spans->getCount();
    Request f;
    if ((status = readRequest(request, &f)) != 0) return status;
    uint16_t spares = f.spares;
    uint8_t level = f.level;
    debugLog(3, "      creating the config_data sturct for arrays=%d lds=%d spares=%d\n", spanCount, 1, spares);
    startRecord(out, layout, spanCount, spares);
    CfgRecord* cfg = nullptr;
    if ((status = mfi->getVxCfgData(&cfg, 0)) != 0) return status;
    std::vector<uint16_t> refs = freshArrayRefs(cfg, spanCount);
    if (refs.size() != spanCount) return -1;

    uint64_t smallest = 0;
    uint32_t total = 0;
    bool unequal = false;
    for (uint16_t i = 0; i < spanCount; ++i) {
        ArrayList<PhysicalDevice*>* list = spans->get(i);
        if (list == nullptr || list->getCount() == 0 || list->getCount() > kMaxArrayDrives) return -1;
        uint64_t min = getMinPdSizeOfList(list);
        if (i == 0 || min < smallest) smallest = min;
        // Only the second span is compared, with the first.
        if (i == 1 && list->getCount() != spans->get(0)->getCount()) unequal = true;
        total += list->getCount();
    }
    uint64_t mask = 0, available = 0;
    request->getStripeAlignMask(&mask);
    uint8_t e = f.strip;
    uint64_t requested = f.size;
    if ((status = request->getAvailableSize(&available)) != 0) return status;

    for (uint16_t i = 0; i < spanCount; ++i) {
        ArrayList<PhysicalDevice*>* list = spans->get(i);
        ConfigArray rec;
        std::memset(&rec, 0, sizeof(rec));
        rec.arrayRef = refs[i];
        rec.numDrives = list->getCount();
        rec.size = smallest & mask;
        for (uint16_t k = 0; k < list->getCount(); ++k) {
            PhysicalDevice* pd = list->get(k);
            if (pd == nullptr) return -1;
            if ((status = pd->getDeviceId(&rec.pd[k].deviceId)) != 0) return status;
            if ((status = pd->getSeqNum(&rec.pd[k].seqNum)) != 0) return status;
            rec.pd[k].fwState = kPdOnline;
        }
        writeConfigArray(out->data(), layout, i, rec);
    }

    uint8_t targetId = 0;
    if ((status = getAvailableTargetId(&targetId)) != 0) return status == VX_STAT_BUSY ? status : -1;
    VX_LD_CONFIG* ld = ldOf(out, layout, spanCount);
    if ((status = startLd(this, request, f, ld, targetId)) != 0) return status;
    if (f.flagC) ld->params.flashVd |= kFlashVd;
    if (f.cacheVd == 0) writeOptional(ld, f);
    uint8_t prl = 0, n = 0;
    LevelRule rule = {r1e != 0, false, true};
    if (!primaryLevel(level, rule, total, static_cast<uint8_t>(spans->get(0)->getCount()), unequal, &prl, &n))
        return -1;
    writeLevel(ld, f, prl, n, spanCount);
    if (prl == kRaid1E && selko && f.init == 2) ld->params.rlq = 1;

    // Spanned levels given their whole size take the arrays' size on each span.
    bool spanned = level == kRaid10 || level == kRaid50 || level == kRaid60 || level == kRaid00;
    uint64_t blocks = smallest & mask;
    bool ok = (spanned && requested >= available) || spanBlocks(level, requested / spanCount, requested, n, total,
                                                                level == kRaid1 && spanCount > 1, e, mask, &blocks);
    if (!ok) {
        debugLog(2, "RmDataMfi: level %d with %d drives per span refused\n", level, n);
        return -1;
    }
    for (uint16_t s = 0; s < spanCount; ++s) {
        ld->span[s].arrayRef = refs[s];
        ld->span[s].startBlock = 0;
        ld->span[s].numBlocks = blocks;
    }
    return writeSpares(out, layout, refs, f.spareDrives, spares);
}

int32_t RmDataMfi::fillWrCfgStructForFreeSpOnPds(UnCfgdVdOnFreeSpOnPd* request, std::vector<uint8_t>* out) {
    if (request == nullptr || mfi == nullptr) return -1;
    DiskGroup* group = request->getDiskGroup();
    ArrayList<Array*>* arrays = nullptr;
    if (group == nullptr) return -1;
    int32_t status = group->getArrayList(&arrays);
    if (status != 0) return status;
    if (arrays == nullptr || arrays->getCount() == 0 || arrays->getCount() > kMaxLdSpans) return -1;
    Adapter* a = adapter();
    if (a == nullptr) return -1;
    uint8_t r1e = 0;
    if ((status = a->isEnhancedRaid1Esupported(&r1e)) != 0) return status;
    ArrayLayout layout = a->isSupportVxArrayExt() ? ArrayLayout::Extended : ArrayLayout::Standard;
    if ((status = mfi->readRecordSizes(layout)) != 0) return status;
    uint16_t count = arrays->getCount();
    Request f;
    if ((status = readRequest(request, &f)) != 0) return status;
    uint16_t spares = f.spares;
    debugLog(3, "      creating the config_data sturct for arrays=%d lds=%d spares=%d\n", count, 1, spares);
    startRecord(out, layout, count, spares);

    std::vector<uint16_t> refs;
    uint32_t total = 0;
    bool unequal = false;
    for (uint16_t i = 0; i < count; ++i) {
        Array* array = arrays->get(i);
        if (array == nullptr) return -1;
        uint16_t ref = 0;
        if ((status = array->getArrayRef(&ref)) != 0) return status;
        refs.push_back(ref);
        ArrayList<VirtualDisk*>* vds = nullptr;
        uint8_t state = kLdOptimal;
        if (array->getVdList(&vds) == 0 && vds != nullptr && vds->getCount() > 0 && vds->get(0) != nullptr &&
            (status = vds->get(0)->getState(&state)) != 0)
            return status;
        uint32_t drives = 0;
        if (state != kLdOptimal) {
            CfgRecord* cfg = nullptr;
            if ((status = mfi->getVxCfgData(&cfg, 0)) != 0) return status;
            int32_t index = cfg->findArray(ref);
            if (index >= 0) {
                std::memcpy(out->data() + configArrayOffset(layout, i), cfg->arrayRecord(static_cast<uint32_t>(index)),
                            arrayRecordSize(layout));
                drives = cfg->array(static_cast<uint32_t>(index)).numDrives;
            }
        } else {
            ArrayList<PhysicalDevice*>* pds = nullptr;
            if ((status = array->getPdList(&pds)) != 0) return status;
            if (pds == nullptr || pds->getCount() > kMaxArrayDrives) return -1;
            ConfigArray rec;
            std::memset(&rec, 0, sizeof(rec));
            rec.numDrives = pds->getCount();
            rec.arrayRef = ref;
            if ((status = array->getSize(&rec.size)) != 0) return status;
            for (uint16_t k = 0; k < pds->getCount(); ++k) {
                PhysicalDevice* pd = pds->get(k);
                if (pd == nullptr) return -1;
                if ((status = pd->getDeviceId(&rec.pd[k].deviceId)) != 0 ||
                    (status = pd->getSeqNum(&rec.pd[k].seqNum)) != 0 ||
                    (status = pd->getFwState(&rec.pd[k].fwState)) != 0)
                    return status;
            }
            writeConfigArray(out->data(), layout, i, rec);
            drives = rec.numDrives;
        }
        // Only the second array is compared, with the first.
        if (i == 1 && drives != total) unequal = true;
        total += drives;
    }
    uint64_t mask = 0;
    request->getStripeAlignMask(&mask);
    uint8_t e = f.strip;

    uint8_t targetId = 0;
    if ((status = getAvailableTargetId(&targetId)) != 0) {
        if (status == VX_STAT_BUSY) return status;
        uint8_t maximum = 0;
        return a->getMaxAllowedVd(&maximum) == 0 && targetId == maximum ? 26 : -1;
    }
    VX_LD_CONFIG* ld = ldOf(out, layout, count);
    if ((status = startLd(this, request, f, ld, targetId)) != 0) return status;
    ld->properties.noBgi = f.flagB;
    writeOptional(ld, f);
    ArrayList<PhysicalDevice*>* firstPds = nullptr;
    if ((status = arrays->get(0)->getPdList(&firstPds)) != 0) return status;
    if (firstPds == nullptr) return -1;
    uint8_t level = f.level;
    uint8_t prl = 0, n = 0;
    LevelRule rule = {r1e != 0, true, false};
    if (!primaryLevel(level, rule, total, static_cast<uint8_t>(firstPds->getCount()), unequal, &prl, &n)) return -1;
    writeLevel(ld, f, prl, n, count);

    ArraySpaceInfo* extent = nullptr;
    if (request->getSpaceInfo(&extent) != 0 || extent == nullptr) return -1;
    uint64_t start = extent->getStartBlock();
    uint64_t requested = f.size;
    uint64_t blocks = 0;
    if (!spanBlocks(level, requested / count, requested, n, total, r1e && count > 1, e, mask, &blocks)) {
        debugLog(2, "RmDataMfi: level %d with %d drives per array refused\n", level, n);
        return -1;
    }
    for (uint16_t s = 0; s < count; ++s) {
        ld->span[s].arrayRef = refs[s];
        ld->span[s].startBlock = start;
        ld->span[s].numBlocks = blocks;
    }
    return writeSpares(out, layout, refs, f.spareDrives, spares);
}

int32_t RmDataMfi::commit(std::vector<uint8_t>* record, int32_t fillStatus, bool expose) {
    if (fillStatus != 0) return fillStatus;
    int32_t status =
        sendDcmd(controller, VX_DCMD_CFG_ADD, DcmdMbox(), record->data(), static_cast<uint32_t>(record->size()));
    if (status != 0 || !expose) return status;
    QxExpLd* exposure = QxExpLd::getInstance(controller->getControllerId()->getIndex());
    if (exposure == nullptr || exposure->notifyConfigChange(controller, 0, 0) != 0) return -2;
    return 0;
}

namespace {

// The request's own size check: 0 when the size is valid, else its status or -1.
int32_t checkSize(UnConfiguredVd* request) {
    if (request == nullptr) return -1;
    uint64_t valid = 0;
    int32_t status = request->checkVdSize(&valid);
    if (status != 0) return status;
    return valid == 1 ? 0 : -1;
}

}  // namespace

int32_t RmDataMfi::commitConfig(UnCfgdVdOnFreshPd* request) {
    int32_t status = checkSize(request);
    if (status != 0) return status;
    uint8_t cacheVd = 0;
    if ((status = request->getCacheVd(&cacheVd)) != 0) return status;
    std::vector<uint8_t> record;
    return commit(&record, fillWrCfgStructForFreshPds(request, &record), cacheVd == 0);
}

int32_t RmDataMfi::commitConfig(UnCfgdVdOnFreeSpOnPd* request) {
    int32_t status = checkSize(request);
    if (status != 0) return status;
    std::vector<uint8_t> record;
    return commit(&record, fillWrCfgStructForFreeSpOnPds(request, &record), true);
}

int32_t RmDataMfi::SpinUpPds(SpanPdLists* spans, uint32_t* outFirst, uint32_t* outSecond) {
    if (mfi == nullptr) return -1;
    if (pendingSpinUp.empty()) {
        VX_CTRL_INFO info;
        int32_t status = readCtrlInfo(controller, &info);
        if (status != 0) return status;
        if (!ctrlInfoBit(info, kCtrlInfo_pdSetPowerStateForCfg)) return 0;
        if (spans == nullptr) return -1;
        std::vector<uint16_t> collected;
        for (uint16_t i = 0; i < spans->getCount(); ++i) {
            ArrayList<PhysicalDevice*>* list = spans->get(i);
            for (uint16_t k = 0; list != nullptr && k < list->getCount(); ++k) {
                PhysicalDevice* pd = list->get(k);
                uint16_t power = 0, id = 0;
                if (pd == nullptr) return -1;
                if ((status = pd->getPDPowerState(&power)) != 0) return status;
                if (power == 0) continue;
                if ((status = pd->getDeviceId(&id)) != 0) return status;
                collected.push_back(id);
            }
        }
        pendingSpinUp = collected;
        if (outSecond != nullptr) *outSecond = static_cast<uint32_t>(collected.size());
    }
    if (pendingSpinUp.empty()) return 0;
    int32_t status = mfi->SpinUpPds(static_cast<uint32_t>(pendingSpinUp.size()), pendingSpinUp.data(), outFirst);
    if (status == 0) pendingSpinUp.clear();
    return status;
}

// A new VD on one array of drives named by enclosure and slot, and an SSD-cache VD over span
// drive lists: their configuration-add records. Reached only through RmDataMfi::addVd and
// RmDataMfi::CreateSvd, which no command calls; the add-VD commands use commitConfig.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/MfiCommand.h"
#include "mfi/MfiData.h"
#include "mfi/VdCreateParams.h"
#include "mfi/VdIdMfi.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidLevelTable.h"
#include "model/VirtualDisk.h"

namespace {

enum : uint8_t { kLdFlagNonShared = 0x04, kLdFlagForceEmulation = 0x20 };

int32_t readPdInfo(Controller* controller, uint16_t deviceId, _VX_PD_INFO* info) {
    std::memset(info, 0, sizeof(*info));
    DcmdMbox mbox;
    mbox.s[0] = deviceId;
    return sendDcmd(controller, VX_DCMD_PD_GET_INFO, mbox, info, sizeof(*info));
}

}  // namespace

int32_t MfiData::readRecordSizes(ArrayLayout layout) {
    std::vector<uint8_t> head(kConfigFirstReadLength, 0);
    DcmdMbox mbox;
    mbox.b[0] = layout == ArrayLayout::Extended ? 2 : 0;
    int32_t status = sendDcmd(controller, VX_DCMD_CFG_READ, mbox, head.data(), kConfigFirstReadLength);
    if (status != 0) return status;
    VX_CONFIG_HEADER h;
    std::memcpy(&h, head.data(), sizeof(h));
    if (h.arraySize != arrayRecordSize(layout) || (h.logDrvSize != 0 && h.logDrvSize != sizeof(VX_LD_CONFIG)) ||
        (h.sparesSize != 0 && h.sparesSize != sizeof(VX_SPARE))) {
        debugLog(2, "MfiData: record sizes %u/%u/%u do not match the controller's layout\n", h.arraySize, h.logDrvSize,
                 h.sparesSize);
        return -1;
    }
    return 0;
}

int32_t MfiData::fillPolicies(const VdCreateParams* params, uint8_t* cachePolicy, uint8_t* stripExp) {
    *stripExp = params->stripSizeExp;
    uint8_t policy = 0;
    if (params->writePolicy == 0) policy |= kLdCacheWriteBack;
    if (params->readPolicy == 0) policy |= kLdCacheReadAhead;
    if (params->readPolicy == 1) policy |= kLdCacheReadAhead | kLdCacheAdaptive;
    if (params->ioPolicy == 0) policy |= kLdCacheCachedIo;
    if (params->alwaysWriteBack == 1) policy |= kLdCacheWriteBackAlways;
    *cachePolicy = policy;
    return 0;
}

int32_t MfiData::fillWrConfigStruct(VdCreateParams* params, uint8_t diskCachePolicy, std::vector<uint8_t>* out) {
    if (params == nullptr || params->drives == nullptr) return -1;
    uint32_t n = params->drives->getCount();
    if (n == 0 || n > kMaxArrayDrives) return -1;
    ArrayLayout layout = arrayLayout();
    int32_t status = readRecordSizes(layout);
    if (status != 0) return status;
    CfgRecord* cfg = nullptr;
    if ((status = getVxCfgData(&cfg, 0)) != 0) return status;

    // The drives, and the array already holding the first configured one (this call's finding).
    int32_t configured = -1;
    std::vector<int32_t> ids;
    uint64_t minPdSize = 0;
    bool first = true;
    for (uint32_t i = 0; i < n; ++i) {
        EnclSlotId* at = params->drives->get(static_cast<uint16_t>(i));
        if (at == nullptr) return -1;
        uint16_t index = 0;
        if (configured < 0 && isDeviceAlreadyConfigured(at->getEnclId(), at->getSlotId(), &index)) configured = index;
        int32_t id = getDeviceIdFromEnclSlotId(at->getEnclId(), at->getSlotId());
        ids.push_back(id);
        _VX_PD_INFO info;
        if (id >= 0 && readPdInfo(controller, static_cast<uint16_t>(id), &info) == 0 &&
            (first || info.coercedSize < minPdSize)) {
            minPdSize = info.coercedSize;
            first = false;
        }
    }
    ConfigArray existing = {};
    if (configured >= 0) {
        existing = cfg->array(static_cast<uint32_t>(configured));
        minPdSize = existing.size;
    }

    uint64_t mask = 0, blocks = 0;
    getPdBlkSzMask(params->stripSizeExp, &mask);
    if (!RaidLevelTable::rule(params->raidLevel, RaidLevelTable::kConfigured).perDrive(params->size, n, &blocks))
        return -1;
    blocks &= mask;

    out->assign(configRecordSize(layout, 1, 1, 0), 0);
    VX_CONFIG_HEADER h = {};
    h.size = static_cast<uint32_t>(out->size());
    h.arrayCount = 1;
    h.arraySize = static_cast<uint16_t>(arrayRecordSize(layout));
    h.logDrvCount = 1;
    h.logDrvSize = sizeof(VX_LD_CONFIG);
    h.sparesSize = sizeof(VX_SPARE);
    std::memcpy(out->data(), &h, sizeof(h));

    ConfigArray array = {};
    if (configured >= 0) {
        array.arrayRef = existing.arrayRef;
    } else {
        // The lowest reference no array of the configuration carries.
        uint32_t ref = 0;
        while (ref <= 0xFFFF && cfg->findArray(static_cast<uint16_t>(ref)) >= 0) ++ref;
        if (ref > 0xFFFF) return -1;
        array.arrayRef = static_cast<uint16_t>(ref);
    }
    array.numDrives = static_cast<uint16_t>(n);
    array.size = minPdSize;
    for (uint32_t i = 0; i < n; ++i) {
        if (ids[i] < 0) {
            // Not in the drive list: only the configured array's own entry can stand in for it.
            if (configured < 0 || i >= existing.numDrives) return -1;
            array.pd[i] = existing.pd[i];
            continue;
        }
        _VX_PD_INFO info;
        if ((status = readPdInfo(controller, static_cast<uint16_t>(ids[i]), &info)) != 0) return status;
        array.pd[i].deviceId = static_cast<uint16_t>(ids[i]);
        array.pd[i].seqNum = info.seqNum;
        array.pd[i].fwState = configured >= 0 ? info.fwState : static_cast<uint16_t>(kPdOnline);
    }
    writeConfigArray(out->data(), layout, 0, array);

    uint8_t targetId = 0;
    if (getAvailableTargetId(&targetId) != 0) return -1;
    delete params->vdId;
    params->vdId = new VdIdMfi(targetId, VdIdMfi::kNoSeqNum);
    uint8_t cache = 0, strip = 0;
    fillPolicies(params, &cache, &strip);
    VX_LD_CONFIG* ld = reinterpret_cast<VX_LD_CONFIG*>(out->data() + configLdOffset(layout, 1, 0));
    ld->properties.targetId = targetId;
    ld->properties.defaultCachePolicy = cache;
    ld->properties.currentCachePolicy = cache;
    ld->properties.diskCachePolicy = diskCachePolicy;
    ld->properties.powerPolicy = params->powerSavePolicy;
    ld->properties.currentPowerSavings = params->powerSavePolicy;
    ld->properties.noBgi = params->noBgi;
    if (params->nonShared & 0x01) ld->properties.ldFlags |= kLdFlagNonShared;
    if (params->emulationType == 2) ld->properties.ldFlags |= kLdFlagForceEmulation;
    ld->params.prl = RaidLevelTable::recordedPrl(params->raidLevel, n);
    ld->params.rlq = (params->raidLevel == 5 || params->raidLevel == 6) ? 3 : 0;
    ld->params.stripeSize = strip;
    ld->params.numDrivesPerSpan = static_cast<uint8_t>(n);
    ld->params.spanDepth = 1;
    ld->params.state = kLdOptimal;
    ld->params.encryptionType = params->encryptionType;
    ld->params.sscdType = params->sscdType;
    ld->params.piEnabled = static_cast<uint8_t>(params->piEnabled & 0xFF);
    ld->span[0].startBlock = params->startBlock;
    ld->span[0].numBlocks = blocks;
    ld->span[0].arrayRef = array.arrayRef;
    debugLog(3, "vd PRL = %d, Target ID = %d\n", params->raidLevel, targetId);
    return 0;
}

int32_t MfiData::addVd(VdCreateParams* params) {
    if (params == nullptr) return -1;
    std::vector<uint8_t> record;
    int32_t status = fillWrConfigStruct(params, params->diskCachePolicy, &record);
    if (status != 0) return status;
    return sendDcmd(controller, VX_DCMD_CFG_ADD, DcmdMbox(), record.data(), static_cast<uint32_t>(record.size()));
}

int32_t MfiData::fillWrConfigStructForSpan(VirtualDisk* templateVd, ArrayList<ArrayList<PhysicalDevice*>*>* spans,
                                           VdCreateParams* params, const std::vector<uint64_t>& spanMinSize,
                                           uint8_t diskCachePolicy, std::vector<uint8_t>* out) {
    if (templateVd == nullptr || spans == nullptr || params == nullptr) return -1;
    uint32_t s = spans->getCount();
    if (s == 0 || s > kMaxLdSpans || spanMinSize.size() < s) return -1;
    VX_CTRL_INFO info;
    int32_t status = readCtrlInfo(controller, &info);
    if (status != 0) return status;
    ArrayLayout layout = arrayLayout();
    if ((status = readRecordSizes(layout)) != 0) return status;
    CfgRecord* cfg = nullptr;
    if ((status = getVxCfgData(&cfg, 0)) != 0) return status;

    out->assign(configRecordSize(layout, s, 1, 0), 0);
    VX_CONFIG_HEADER h = {};
    h.size = static_cast<uint32_t>(out->size());
    h.arrayCount = static_cast<uint16_t>(s);
    h.arraySize = static_cast<uint16_t>(arrayRecordSize(layout));
    h.logDrvCount = 1;
    h.logDrvSize = sizeof(VX_LD_CONFIG);
    h.sparesSize = sizeof(VX_SPARE);
    std::memcpy(out->data(), &h, sizeof(h));

    uint64_t smallest = spanMinSize[0];
    for (uint32_t i = 1; i < s; ++i)
        if (spanMinSize[i] < smallest) smallest = spanMinSize[i];
    bool requestedMode = params->size != 0 && params->size < params->maxSize;
    uint64_t perSpan = params->size / s;
    uint8_t strip = 0;
    if ((status = templateVd->getStripeSize(&strip)) != 0) return status;
    uint64_t mask = 0;
    getPdBlkSzMask(strip, &mask);

    // New references avoid every reference the configuration uses.
    std::vector<uint16_t> refs;
    for (uint32_t ref = 0; ref <= 0xFFFF && refs.size() < s; ++ref)
        if (cfg->findArray(static_cast<uint16_t>(ref)) < 0) refs.push_back(static_cast<uint16_t>(ref));
    if (refs.size() != s) return -1;
    uint32_t largest = 0, total = 0;
    bool uneven = false;
    for (uint32_t i = 0; i < s; ++i) {
        ArrayList<PhysicalDevice*>* list = spans->get(static_cast<uint16_t>(i));
        if (list == nullptr || list->getCount() == 0 || list->getCount() > kMaxArrayDrives) return -1;
        ConfigArray array = {};
        array.arrayRef = refs[i];
        array.numDrives = list->getCount();
        array.size = smallest & mask;
        if (list->getCount() > largest) largest = list->getCount();
        if (list->getCount() != spans->get(0)->getCount()) uneven = true;
        total += list->getCount();
        for (uint16_t k = 0; k < list->getCount(); ++k) {
            uint16_t id = 0;
            if (list->get(k) == nullptr) return -1;
            if ((status = list->get(k)->getDeviceId(&id)) != 0) return status;
            _VX_PD_INFO pd;
            if ((status = readPdInfo(controller, id, &pd)) != 0) return status;
            array.pd[k].deviceId = id;
            array.pd[k].seqNum = pd.seqNum;
            array.pd[k].fwState = kPdOnline;
        }
        writeConfigArray(out->data(), layout, i, array);
    }

    uint8_t targetId = 0;
    if (getAvailableTargetId(&targetId) != 0) return -1;
    VdIdMfi* templateId = dynamic_cast<VdIdMfi*>(templateVd->getId());
    if (templateId != nullptr) templateId->setTargetId(targetId);
    uint8_t current = 0, defaults = 0, encryption = 0, level = 0;
    if ((status = templateVd->getCurrentCachePolicy(&current)) != 0 ||
        (status = templateVd->getDefaultCachePolicy(&defaults)) != 0 ||
        (status = templateVd->getEncryptionType(&encryption)) != 0 || (status = templateVd->getPrlR1E(&level)) != 0)
        return status;
    if (params->ioPolicy == 0) {
        defaults |= kLdCacheCachedIo;
        current = defaults;
    }
    level = RaidLevelTable::recordedPrl(level, largest);
    VX_LD_CONFIG* ld = reinterpret_cast<VX_LD_CONFIG*>(out->data() + configLdOffset(layout, s, 0));
    ld->properties.targetId = targetId;
    ld->properties.currentCachePolicy = current;
    ld->properties.defaultCachePolicy = defaults;
    ld->properties.diskCachePolicy = diskCachePolicy;
    ld->properties.noBgi = params->noBgi;
    if (params->nonShared & 0x01) ld->properties.ldFlags |= kLdFlagNonShared;
    if (params->emulationType == 2) ld->properties.ldFlags |= kLdFlagForceEmulation;
    uint32_t d = spans->get(0)->getCount();
    ld->params.state = kLdOptimal;
    ld->params.numDrivesPerSpan = static_cast<uint8_t>(d);
    ld->params.sscdType = params->sscdType;
    ld->params.piEnabled = static_cast<uint8_t>(params->piEnabled & 0xFF);
    ld->params.prl = level;
    ld->params.rlq = (level == 5 || level == 6) ? 3 : 0;
    ld->params.spanDepth = static_cast<uint8_t>(s);
    ld->params.stripeSize = strip;
    ld->params.encryptionType = encryption;

    uint64_t blocks = smallest & mask;
    if (requestedMode) {
        RaidRule rule = RaidLevelTable::rule(level, RaidLevelTable::kSpanRecord);
        bool ok;
        if (level == kRaid1E && ctrlInfoBit(info, kCtrlInfo_supportUnevenSpan) && total > 2) {
            // Spans of any drive count share the size over all their drives.
            ok = rule.perDrive(params->size, total, &blocks);
            if (uneven) ld->params.numDrivesPerSpan = 0;
        } else {
            ok = rule.perDrive(perSpan, d, &blocks);
        }
        if (!ok) {
            debugLog(2, "Raid level not of span type\n");
            return -1;
        }
    }
    for (uint32_t k = 0; k < s; ++k) {
        ld->span[k].arrayRef = refs[k];
        ld->span[k].startBlock = 0;
        ld->span[k].numBlocks = blocks;
    }
    debugLog(3, "vd PRL = %d, Target ID = %d\n", level, targetId);
    return 0;
}

int32_t MfiData::CreateSvd(VirtualDisk* templateVd, ArrayList<ArrayList<PhysicalDevice*>*>* spans,
                           VdCreateParams* params) {
    if (spans == nullptr || params == nullptr) return -1;
    std::vector<uint64_t> spanMinSize;
    for (uint16_t i = 0; i < spans->getCount() && i < kMaxLdSpans; ++i) {
        ArrayList<PhysicalDevice*>* list = spans->get(i);
        uint64_t smallest = 0;
        for (uint16_t k = 0; list != nullptr && k < list->getCount(); ++k) {
            uint64_t size = 0;
            int32_t status = list->get(k) != nullptr ? list->get(k)->getCoercedSize(&size) : -1;
            if (status != 0) return status;
            if (k == 0 || size < smallest) smallest = size;
        }
        spanMinSize.push_back(smallest);
    }
    std::vector<uint8_t> record;
    int32_t status =
        fillWrConfigStructForSpan(templateVd, spans, params, spanMinSize, params->diskCachePolicy, &record);
    if (status != 0) return status;
    return sendDcmd(controller, VX_DCMD_CFG_ADD, DcmdMbox(), record.data(), static_cast<uint32_t>(record.size()));
}

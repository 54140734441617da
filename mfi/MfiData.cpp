// The firmware lists and the configuration record of one controller, read once per refresh.
#include "mfi/MfiData.h"

#include <time.h>

#include <cstddef>
#include <cstring>

#include "access/SystemVmware.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "mfi/MfiCommand.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

namespace {

struct InstanceTable {
    MfiData* slots[MfiData::kMaxControllers] = {};
};

InstanceTable& table() {
    static InstanceTable instance;
    return instance;
}

// The pause after a spin-up request.
const unsigned kSpinUpWaitSeconds = 5;

// A platform sleep: the simulated host keeps its own clock for it.
void waitSeconds(unsigned seconds) {
    if (seconds != 0) SystemVmware::getInstance()->sleepSeconds(seconds);
}

}  // namespace

uint32_t PdListRecord::count() const {
    VX_PD_LIST head;
    std::memcpy(&head, bytes.data(), sizeof(head));
    return head.count;
}

const VX_PD_ADDRESS* PdListRecord::entry(uint32_t index) const {
    if (index >= count()) return nullptr;
    return reinterpret_cast<const VX_PD_ADDRESS*>(bytes.data() + sizeof(VX_PD_LIST) + index * sizeof(VX_PD_ADDRESS));
}

const VX_CONFIG_HEADER& CfgRecord::header() const { return *reinterpret_cast<const VX_CONFIG_HEADER*>(data()); }

const VX_LD_CONFIG* CfgRecord::ld(uint32_t index) const {
    if (index >= ldCount()) return nullptr;
    return reinterpret_cast<const VX_LD_CONFIG*>(data() + configLdOffset(layout, arrayCount(), index));
}

const VX_SPARE* CfgRecord::spare(uint32_t index) const {
    if (index >= spareCount()) return nullptr;
    return reinterpret_cast<const VX_SPARE*>(data() + configSpareOffset(layout, arrayCount(), ldCount(), index));
}

uint16_t CfgRecord::arrayRef(uint32_t index) const {
    const size_t at = layout == ArrayLayout::Extended ? offsetof(VX_ARRAY_EXT, arrayRef) : offsetof(VX_ARRAY, arrayRef);
    uint16_t ref = 0;
    std::memcpy(&ref, data() + configArrayOffset(layout, index) + at, sizeof(ref));
    return ref;
}

int32_t CfgRecord::findArray(uint16_t ref) const {
    for (uint32_t i = 0; i < arrayCount(); ++i)
        if (arrayRef(i) == ref) return static_cast<int32_t>(i);
    return -1;
}

bool targetIdListHas(const std::vector<uint8_t>& list, uint8_t targetId) {
    if (list.size() < kLdTargetIdListIds) return false;
    VX_LD_TARGETID_LIST head;
    std::memcpy(&head, list.data(), sizeof(head.size) + sizeof(head.count));
    for (uint32_t i = 0; i < head.count && kLdTargetIdListIds + i < list.size(); ++i)
        if (list[kLdTargetIdListIds + i] == targetId) return true;
    return false;
}

MfiData* MfiData::getInstance(Controller* controller) {
    InstanceTable& t = table();
    for (MfiData* slot : t.slots)
        if (slot != nullptr && slot->controller == controller) return slot;
    for (MfiData*& slot : t.slots)
        if (slot == nullptr) {
            slot = new MfiData(controller);
            return slot;
        }
    debugLog(2, "MfiData::getInstance: no room for a controller beyond %d\n", kMaxControllers);
    return nullptr;
}

int32_t MfiData::releaseInstance(Controller* controller) {
    for (MfiData*& slot : table().slots)
        if (slot != nullptr && slot->controller == controller) {
            delete slot;
            slot = nullptr;
            return 0;
        }
    return -1;
}

int32_t MfiData::readPdList(uint32_t opcode, std::unique_ptr<PdListRecord>* out) {
    uint8_t head[32] = {};
    int32_t status = sendListRead(controller, opcode, DcmdMbox(), head, sizeof(head));
    if (status != 0) return status;
    VX_PD_LIST first;
    std::memcpy(&first, head, sizeof(first));
    if (first.count > kMaxPdListEntries) {
        debugLog(2, "MfiData: drive list of %u entries refused\n", first.count);
        return -1;
    }
    std::unique_ptr<PdListRecord> list(new PdListRecord);
    uint32_t size = sizeof(VX_PD_LIST) + first.count * sizeof(VX_PD_ADDRESS);
    list->bytes.assign(size, 0);
    status = sendListRead(controller, opcode, DcmdMbox(), list->bytes.data(), size);
    if (status != 0) return status;
    if (list->count() > first.count) {
        debugLog(2, "MfiData: drive list grew from %u to %u entries between reads\n", first.count, list->count());
        return -1;
    }
    *out = std::move(list);
    return 0;
}

int32_t MfiData::getVxPdList(const PdListRecord** out) {
    if (!pdListCache) {
        int32_t status = readPdList(VX_DCMD_PD_GET_LIST, &pdListCache);
        if (status != 0) return status;
        debugLog(3, "Exiting MfiData::getVxPdList, PD count = %d\n", static_cast<int>(pdListCache->count()));
    }
    *out = pdListCache.get();
    return 0;
}

int32_t MfiData::getVxSystemPdList(const PdListRecord** out) {
    if (!sysPdListCache) {
        int32_t status = readPdList(VX_DCMD_PD_LIST_QUERY, &sysPdListCache);
        if (status != 0) {
            debugLog(3, "Exiting MfiData::getVxSystemPdList retCode = %d\n", status);
            return status;
        }
        debugLog(3, "Exiting MfiData::getVxSystemPdList PD count = %d,  retCode = %d\n",
                 static_cast<int>(sysPdListCache->count()), 0);
    }
    *out = sysPdListCache.get();
    return 0;
}

int32_t MfiData::getVxLdList(const VX_LD_LIST** out) {
    if (!ldListCache) {
        std::unique_ptr<VX_LD_LIST> list(new VX_LD_LIST);
        std::memset(list.get(), 0, sizeof(*list));
        int32_t status = sendDcmd(controller, VX_DCMD_LD_GET_LIST, DcmdMbox(), list.get(), sizeof(*list));
        if (status != 0) return status;
        if (list->ldCount > kMaxLds) {
            debugLog(2, "MfiData::getVxLdList: LD count %u refused\n", list->ldCount);
            return -1;
        }
        ldListCache = std::move(list);
        debugLog(3, "Exiting MfiData::getVxLdList Ld count = %d\n", static_cast<int>(ldListCache->ldCount));
    }
    *out = ldListCache.get();
    return 0;
}

int32_t MfiData::getVxEnclList(std::unique_ptr<VX_ENCL_LIST>* out) {
    std::unique_ptr<VX_ENCL_LIST> list(new VX_ENCL_LIST);
    std::memset(list.get(), 0, sizeof(*list));
    int32_t status = sendDcmd(controller, VX_DCMD_ENCL_GET_LIST, DcmdMbox(), list.get(), sizeof(*list));
    if (status != 0) return status;
    if (list->count > kMaxClassicEnclosures) list->count = kMaxClassicEnclosures;
    *out = std::move(list);
    return 0;
}

ArrayLayout MfiData::arrayLayout() {
    ArrayLayout layout = ArrayLayout::Extended;
    readArrayLayout(&layout);
    return layout;
}

int32_t MfiData::readArrayLayout(ArrayLayout* out) {
    *out = ArrayLayout::Extended;
    RaidManager* model = RaidManager::getInstance(controller);
    Adapter* adapter = nullptr;
    if (model == nullptr || model->getAdapter(&adapter) != 0 || adapter == nullptr) return 0;
    uint8_t extended = 1;
    const int32_t status = adapter->readVxArrayExt(&extended);
    if (status == 0 && extended == 0) *out = ArrayLayout::Standard;
    return status;
}

int32_t MfiData::getVxCfgData(CfgRecord** out, int refresh) {
    ArrayLayout layout = ArrayLayout::Extended;
    const int32_t layoutStatus = readArrayLayout(&layout);
    if (cfgDataCache && refresh != 1) {
        *out = cfgDataCache.get();
        return 0;
    }
    // Records walked in a layout the controller did not give would be read as other fields.
    if (layoutStatus != 0) {
        debugLog(2, "MfiData::getVxCfgData: the array layout could not be read (%d)\n", layoutStatus);
        return layoutStatus;
    }
    retired.keep(std::move(cfgDataCache));
    DcmdMbox mbox;
    mbox.b[0] = layout == ArrayLayout::Extended ? 2 : 0;
    std::unique_ptr<CfgRecord> cfg(new CfgRecord);
    cfg->layout = layout;
    cfg->bytes.assign(kConfigFirstReadLength, 0);
    int32_t status = sendDcmd(controller, VX_DCMD_CFG_READ, mbox, cfg->bytes.data(), kConfigFirstReadLength);
    if (status != 0) {
        debugLog(2, "MfiData::getVxCfgData: configuration header read failed with %d\n", status);
        return status;
    }
    VX_CONFIG_HEADER head;
    std::memcpy(&head, cfg->bytes.data(), sizeof(head));
    uint32_t full = configSecondReadLength(head, layout);
    bool second = head.logDrvCount != 0 || head.sparesCount > 1 || full > kConfigFirstReadLength;
    if (second) {
        if (head.size < full) {
            debugLog(2, "MfiData::getVxCfgData: counts need %u bytes, the record has %u\n", full, head.size);
            return -1;
        }
        cfg->bytes.assign(full, 0);
        status = sendDcmd(controller, VX_DCMD_CFG_READ, mbox, cfg->bytes.data(), full);
        if (status != 0) return status;
        // The header of the second read sizes the walk; it must still fit the bytes read.
        VX_CONFIG_HEADER again;
        std::memcpy(&again, cfg->bytes.data(), sizeof(again));
        if (configSecondReadLength(again, layout) > full) {
            debugLog(2, "MfiData::getVxCfgData: the configuration changed between reads\n");
            return -1;
        }
        reinterpret_cast<VX_CONFIG_HEADER*>(cfg->bytes.data())->size = full;
    } else {
        reinterpret_cast<VX_CONFIG_HEADER*>(cfg->bytes.data())->size = kConfigFirstReadLength;
    }
    ConfigCheck check = checkConfig(cfg->bytes.data(), static_cast<uint32_t>(cfg->bytes.size()), layout);
    if (check != ConfigCheck::Ok) {
        debugLog(2, "MfiData::getVxCfgData: configuration record refused (check %d)\n", static_cast<int>(check));
        return -1;
    }
    cfgDataCache = std::move(cfg);
    debugLog(3, "Logical drive count = %d, Spare count = %d\n", cfgDataCache->ldCount(), cfgDataCache->spareCount());
    *out = cfgDataCache.get();
    return 0;
}

int32_t MfiData::SpinUpPds(uint32_t count, const uint16_t* ids, uint32_t* outCount) {
    if (count == 0) return 0;
    if (ids == nullptr || count > kMaxPdListEntries) return -1;
    uint32_t size = kPdSpinUpIds + 2 * count;
    std::vector<uint8_t> record(size, 0);
    VX_PD_SPIN_UP head;
    std::memset(&head, 0, sizeof(head));
    head.size = size;
    head.count = count;
    std::memcpy(record.data(), &head, sizeof(head));
    std::memcpy(record.data() + kPdSpinUpIds, ids, 2 * count);
    int32_t status = sendDcmd(controller, VX_DCMD_PD_SPIN_UP, DcmdMbox(), record.data(), size);
    waitSeconds(kSpinUpWaitSeconds);
    if (status != 0) return status;
    std::memcpy(&head, record.data(), sizeof(head));
    if (outCount != nullptr) *outCount = head.count;
    return 0;
}

int32_t MfiData::getDeviceIdFromEnclSlotId(uint16_t enclDeviceId, uint8_t slot) {
    if (!pdListCache) return -1;
    for (uint32_t i = 0; i < pdListCache->count(); ++i) {
        const VX_PD_ADDRESS* e = pdListCache->entry(i);
        if (e->enclDeviceId == enclDeviceId && e->slotNumber == slot && e->scsiDevType == kScsiDevDisk)
            return e->deviceId;
    }
    return -1;
}

bool MfiData::isDeviceAlreadyConfigured(uint16_t enclDeviceId, uint8_t slot, uint16_t* arrayIndex) {
    int32_t deviceId = getDeviceIdFromEnclSlotId(enclDeviceId, slot);
    if (deviceId < 0 || !cfgDataCache) return false;
    for (uint32_t i = 0; i < cfgDataCache->arrayCount(); ++i) {
        ConfigArray a = cfgDataCache->array(i);
        for (uint32_t k = 0; k < a.numDrives && k < kMaxArrayDrives; ++k)
            if (a.pd[k].deviceId == deviceId) {
                if (arrayIndex != nullptr) *arrayIndex = static_cast<uint16_t>(i);
                return true;
            }
    }
    return false;
}

int32_t MfiData::getPdBlkSzMask(uint8_t exponent, uint64_t* mask) {
    *mask = exponent >= 64 ? 0 : ~0ULL << exponent;
    return 0;
}

int32_t MfiData::dropCaches() {
    retired.keep(std::move(pdListCache));
    retired.keep(std::move(sysPdListCache));
    retired.keep(std::move(ldListCache));
    retired.keep(std::move(cfgDataCache));
    otherNodeTargetIds.reset();
    return 0;
}

int32_t MfiData::getTargetIdList(uint8_t queryType, std::vector<uint8_t>* out) {
    DcmdMbox mbox;
    mbox.b[0] = queryType;
    uint8_t head[16] = {};
    int32_t status = sendDcmd(controller, VX_DCMD_LD_LIST_QUERY, mbox, head, sizeof(head));
    if (status != 0) return status;
    VX_LD_TARGETID_LIST first;
    std::memcpy(&first, head, sizeof(first.size) + sizeof(first.count));
    if (first.count > kMaxLds) return -1;
    if (first.count == 0) {
        out->assign(head, head + sizeof(head));
        return 0;
    }
    // The pinned list is read in 16-byte units, one per id; the others as their ids need.
    uint32_t size = queryType == kQueryPinned ? 16 * first.count : kLdTargetIdListIds + first.count;
    if (size < sizeof(head)) size = sizeof(head);
    std::vector<uint8_t> list(size, 0);
    status = sendDcmd(controller, VX_DCMD_LD_LIST_QUERY, mbox, list.data(), size);
    if (status != 0) return status;
    VX_LD_TARGETID_LIST again;
    std::memcpy(&again, list.data(), sizeof(again.size) + sizeof(again.count));
    if (kLdTargetIdListIds + again.count > size) return -1;
    *out = std::move(list);
    return 0;
}

uint8_t MfiData::isTargetIdAlreadyUsed(uint8_t targetId) {
    if (!cfgDataCache) return 0;
    for (uint32_t j = 0; j < cfgDataCache->ldCount(); ++j)
        if (cfgDataCache->ld(j)->properties.targetId == targetId) return 1;
    return 0;
}

uint8_t MfiData::isTargetIdAlreadyUsedOnAnotherNode(uint8_t targetId) {
    bool used = false;
    return readTargetIdOnAnotherNode(targetId, &used) == 0 && used ? 1 : 0;
}

int32_t MfiData::readTargetIdOnAnotherNode(uint8_t targetId, bool* used) {
    *used = false;
    VX_CTRL_INFO info;
    int32_t status = readCtrlInfo(controller, &info);
    if (status != 0 || info.maxHANodes < 2) return status == VX_STAT_BUSY ? status : 0;
    if (!otherNodeTargetIds) {
        std::unique_ptr<std::vector<uint8_t>> list(new std::vector<uint8_t>);
        status = getTargetIdList(kQueryOtherNode, list.get());
        if (status != 0) return status == VX_STAT_BUSY ? status : 0;
        otherNodeTargetIds = std::move(list);
    }
    *used = targetIdListHas(*otherNodeTargetIds, targetId);
    return 0;
}

uint8_t MfiData::isTargetIdPinned(uint8_t targetId) {
    VX_CTRL_INFO info;
    readCtrlInfo(controller, &info);
    if (!ctrlInfoBit(info, kCtrlInfo_snapshotEnabled)) return 0;
    std::vector<uint8_t> list;
    if (getPinnedTargetIdsList(&list) != 0) return 1;
    return targetIdListHas(list, targetId) ? 1 : 0;
}

int32_t MfiData::getAvailableTargetId(uint8_t* out) {
    VX_CTRL_INFO info;
    int32_t status = readCtrlInfo(controller, &info);
    if (status != 0) return status;
    for (uint32_t id = 0; id < info.maxLds; ++id) {
        uint8_t t = static_cast<uint8_t>(id);
        if (!isTargetIdAlreadyUsed(t) && !isTargetIdAlreadyUsedOnAnotherNode(t) && !isTargetIdPinned(t)) {
            *out = t;
            return 0;
        }
    }
    return -1;
}

// Controller-wide queries of the configuration source: the health code, SSD-cache VDs and
// their lists, snapshots and views, pinned ids, VD order, enclosure lists and LD-to-VF maps.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "firmware/DcmdOpcodes.h"
#include "firmware/Enclosure.h"
#include "log/DebugLog.h"
#include "mfi/MfiCommand.h"
#include "mfi/RmDataMfi.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

enum : uint8_t { kHealthOptimal = 0, kHealthAttention = 1, kHealthSafeMode = 2, kHealthCertMode = 3 };
enum : uint8_t { kHealthFailed = 15 };
const uint32_t kSnapshotHead = 288, kSnapshotEntry = 88, kViewEntry = 144, kViewUnit = 152;
const uint32_t kSscListHead = 16, kVfAffiliationUnit = 32;

// A two-step read: the head into `headSize` bytes, then `full` bytes computed from it. The second
// reply's own head must not claim more than was read (its users walk the data by it).
template <typename Full>
int32_t readTwice(Controller* controller, uint32_t opcode, const DcmdMbox& mbox, uint32_t headSize, Full full,
                  uint8_t** out) {
    std::unique_ptr<uint8_t[]> head(new uint8_t[headSize]());
    int32_t status = sendDcmd(controller, opcode, mbox, head.get(), headSize);
    if (status != 0) return status;
    uint32_t size = 0;
    if (!full(head.get(), &size)) return -1;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size > headSize ? size : headSize]());
    status = sendDcmd(controller, opcode, mbox, buffer.get(), size);
    if (status != 0) return status;
    uint32_t claimed = 0;
    if (!full(buffer.get(), &claimed) || claimed > size) {
        debugLog(1, "readTwice: the reply to DCMD %lx claims %lu bytes of %lu read", static_cast<unsigned long>(opcode),
                 static_cast<unsigned long>(claimed), static_cast<unsigned long>(size));
        return -1;
    }
    *out = buffer.release();
    return 0;
}

uint32_t u32At(const uint8_t* p, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, sizeof(v));
    return v;
}

// An SSD-cache target-id list: head, then count ids from byte 11; count bounded by the LDs.
int32_t readSscList(Controller* controller, uint8_t targetId, std::vector<uint8_t>* out) {
    DcmdMbox mbox;
    mbox.b[0] = targetId;
    uint8_t head[kSscListHead] = {};
    int32_t status = sendDcmd(controller, VX_DCMD_LD_SSCD_TARGET_IDS_GET, mbox, head, sizeof(head));
    if (status != 0) return status;
    uint32_t count = u32At(head, 4);
    if (count > kMaxLds) return -1;
    if (count == 0) {
        out->assign(head, head + sizeof(head));
        return 0;
    }
    std::vector<uint8_t> list(kSscListHead * count, 0);
    status =
        sendDcmd(controller, VX_DCMD_LD_SSCD_TARGET_IDS_GET, mbox, list.data(), static_cast<uint32_t>(list.size()));
    if (status != 0) return status;
    if (kLdTargetIdListIds + u32At(list.data(), 4) > list.size()) return -1;
    *out = std::move(list);
    return 0;
}

}  // namespace

int32_t RmDataMfi::getControllerStatus(uint8_t* code) {
    *code = kHealthOptimal;
    Adapter* a = adapter();
    // A failing query answers its own status, never a health code.
    auto failed = [](const char* what, int32_t status) {
        debugLog(2, "Exiting getControllerStatus: %s failed with %d\n", what, status);
        return status;
    };
    auto health = [code](uint8_t value) {
        *code = value;
        return 0;
    };
    const VX_LD_LIST* lds = nullptr;
    int32_t status = mfi != nullptr ? mfi->getVxLdList(&lds) : -1;
    if (status != 0) return failed("the VD list", status);
    if (a == nullptr) return failed("the adapter", -1);
    VX_CTRL_INFO info;
    if ((status = readCtrlInfo(controller, &info)) != 0) return failed("the controller info", status);
    uint8_t flash = static_cast<uint8_t>((reinterpret_cast<const uint8_t*>(&info)[1529] >> 5) & 0x03);
    debugLog(3, "\t getControllerStatus  fwFlashDeviceStatus=%d\n", flash);
    if (ctrlInfoBit(info, kCtrlInfo_supportFwFlashDeviceStatus)) {
        if (flash == 1) return health(kHealthAttention);
        if (flash == 2) return health(kHealthFailed);
    }
    if (ctrlInfoBit(info, kCtrlInfo_supportNvmeRepair)) {
        uint8_t head[32] = {};
        if (sendDcmd(controller, VX_DCMD_PCIE_NVME_ERROR_LIST_GET, DcmdMbox(), head, sizeof(head)) != 0) {
            debugLog(3, "Exiting getControllerStatus getNVMEErrorList failed\n");
            return health(kHealthFailed);
        }
        uint16_t count;
        std::memcpy(&count, head + 2, sizeof(count));
        if (count != 0) return health(kHealthAttention);
    }
    debugLog(3, "\t getControllerStatus  safeModeBoot=%d memUnCorrectableErrorCount =%ld\n",
             ctrlInfoBit(info, kCtrlInfo_safeModeBoot) ? 1 : 0, static_cast<long>(info.memUnCorrectableErrorCount));
    if (ctrlInfoBit(info, kCtrlInfo_safeModeBoot)) return health(kHealthSafeMode);
    if (ctrlInfoBit(info, kCtrlInfo_certProvisionMode)) return health(kHealthCertMode);
    if (info.memUnCorrectableErrorCount != 0) return health(kHealthAttention);
    if (ctrlInfoBit(info, kCtrlInfo_batteryHwPresent)) {
        uint8_t battery = 0;
        if ((status = a->getBatteryState(&battery)) != 0) return failed("the battery state", status);
        debugLog(3, "\t getControllerStatus  batteryState=%ld\n", static_cast<long>(battery));
        if (battery > 1) return health(kHealthAttention);
    }
    if (ctrlInfoBit(info, kCtrlInfo_supportExtEnclosure)) {
        uint8_t* list = nullptr;
        if ((status = getVxExtEnclList(&list)) != 0) return failed("the extended enclosure list", status);
        std::unique_ptr<uint8_t[]> owned(list);
        VX_ENCL_EXT_LIST head;
        std::memcpy(&head, list, sizeof(head));
        uint32_t bytes = sizeof(head) + head.dataSize;
        for (uint32_t i = 0; i < head.count && sizeof(head) + (i + 1) * sizeof(VX_ENCL_EXT_ENTRY) <= bytes; ++i)
            if (list[sizeof(head) + i * sizeof(VX_ENCL_EXT_ENTRY) + 16] != 0) return health(kHealthAttention);
    } else {
        std::unique_ptr<VX_ENCL_LIST> list(new VX_ENCL_LIST);
        if ((status = getEnclListInfo(list.get())) != 0) return failed("the enclosure list", status);
        for (uint32_t i = 0; i < list->count && i < kMaxClassicEnclosures; ++i)
            if (list->encl[i].needsAttention != 0) return health(kHealthAttention);
    }
    for (uint16_t i = 0; pdListPtr_ != nullptr && i < pdListPtr_->getCount(); ++i) {
        uint16_t state = 0;
        uint8_t type = 0;
        PhysicalDevice* pd = pdListPtr_->get(i);
        if (pd->getDeviceType(&type) != 0 || (type != 0 && type != 1)) continue;
        if (pd->getFwState(&state) == 0 && (state == kPdUnconfiguredBad || state == kPdOffline || state == kPdFailed))
            return health(kHealthAttention);
    }
    for (uint32_t i = 0; i < lds->ldCount; ++i)
        if (lds->ld[i].state != kLdOptimal) {
            debugLog(3, "\t getControllerStatus  ld=%d not optimal\n", lds->ld[i].targetId);
            return health(kHealthAttention);
        }
    return health(kHealthOptimal);
}

namespace {

// Walks the LD records of the SSD-cache LDs; `visit` returns false to end the walk. The first
// failing LD read ends it with its status.
template <typename Visit>
int32_t forEachCacheLd(Controller* controller, MfiData* mfi, Visit visit) {
    const VX_LD_LIST* list = nullptr;
    int32_t status = mfi != nullptr ? mfi->getVxLdList(&list) : -1;
    if (status != 0) return status;
    for (uint32_t i = 0; i < list->ldCount; ++i) {
        VX_LD_INFO info;
        std::memset(&info, 0, sizeof(info));
        DcmdMbox mbox;
        mbox.b[0] = list->ld[i].targetId;
        if ((status = sendDcmd(controller, VX_DCMD_LD_GET_INFO, mbox, &info, sizeof(info))) != 0) return status;
        if ((info.params.sscdType == 1 || info.params.sscdType == 2) && !visit(info)) break;
    }
    return 0;
}

}  // namespace

int32_t RmDataMfi::getTVVdCount(uint8_t* out) {
    *out = 0;
    return forEachCacheLd(controller, mfi, [out](const VX_LD_INFO&) {
        ++*out;
        return true;
    });
}

int32_t RmDataMfi::getTiervaneState(uint8_t* out) {
    *out = 0;
    return forEachCacheLd(controller, mfi, [out](const VX_LD_INFO& info) {
        *out = (info.properties.currentCachePolicy & kLdCacheWriteBack) ? 2 : 1;
        return *out != 2;
    });
}

int32_t RmDataMfi::getSscdTargetIdsList(void* out, uint8_t targetId) {
    std::vector<uint8_t> list;
    int32_t status = readSscList(controller, targetId, &list);
    if (status != 0) return status;
    uint8_t* copy = new uint8_t[list.size()];
    std::memcpy(copy, list.data(), list.size());
    *static_cast<uint8_t**>(out) = copy;
    return 0;
}

int32_t RmDataMfi::setSscdTargetIdsList(uint8_t targetId, uint8_t add) {
    std::vector<uint8_t> list;
    int32_t status = readSscList(controller, targetId, &list);
    if (status != 0) return status;
    bool found = targetIdListHas(list, targetId);
    if (found == (add == 1)) return 0;
    uint32_t count = u32At(list.data(), 4);
    std::vector<uint8_t> ids(list.begin() + kLdTargetIdListIds, list.begin() + kLdTargetIdListIds + count);
    if (add == 1) {
        ids.push_back(targetId);
    } else {
        std::vector<uint8_t> kept;
        for (uint8_t id : ids)
            if (id != targetId) kept.push_back(id);
        ids = kept;
    }
    std::vector<uint8_t> next(kLdTargetIdListIds + ids.size(), 0);
    if (next.size() < kSscListHead) next.resize(kSscListHead, 0);
    uint32_t size = static_cast<uint32_t>(next.size());
    uint32_t n = static_cast<uint32_t>(ids.size());
    std::memcpy(next.data(), &size, sizeof(size));
    std::memcpy(next.data() + 4, &n, sizeof(n));
    if (!ids.empty()) std::memcpy(next.data() + kLdTargetIdListIds, ids.data(), ids.size());
    DcmdMbox mbox;
    mbox.b[0] = targetId;
    return sendDcmd(controller, VX_DCMD_LD_SSCD_TARGET_IDS_SET, mbox, next.data(), size);
}

int32_t RmDataMfi::getSSDCachingStatus(uint8_t targetId, uint8_t* out) {
    std::vector<uint8_t> list;
    int32_t status = readSscList(controller, targetId, &list);
    if (status != 0) return status;
    *out = targetIdListHas(list, targetId) ? 1 : 0;
    return 0;
}

int32_t RmDataMfi::isAnyVDhasOS(uint8_t* found) {
    *found = 0;
    RaidManager* model = RaidManager::getInstance(controller);
    ArrayList<VirtualDisk*>* vds = nullptr;
    if (model == nullptr) return -1;
    const int32_t listed = model->getVdList(&vds);
    if (listed != 0) return listed;
    if (vds == nullptr) return -1;
    model->sortVdList(vds);
    for (uint16_t i = 0; i < vds->getCount() && *found == 0; ++i) {
        int32_t status = vds->get(i)->hasOsOrFs(found);
        if (status != 0) return status;
    }
    return 0;
}

int32_t RmDataMfi::isDriveMissing(uint16_t arrayRef, uint8_t row) {
    CfgRecord* cfg = nullptr;
    if (mfi == nullptr || mfi->getVxCfgData(&cfg, 0) != 0) return 1;
    // The array is found by its reference, not by its position in the record.
    int32_t index = cfg->findArray(arrayRef);
    if (index < 0) return 0;
    ConfigArray rec = cfg->array(static_cast<uint32_t>(index));
    if (row >= rec.numDrives || row >= kMaxArrayDrives) return 0;
    if (rec.pd[row].deviceId != kMissingDeviceId) return 0;
    debugLog(3, "Exiting RmDataMfi::isDriveMissing\n");
    return 1;
}

int32_t RmDataMfi::snapshotQuery(uint32_t mailboxWord, void* buffer, uint32_t size) {
    return sendDcmd(controller, VX_DCMD_LD_SNAPSHOT_030F0300, DcmdMbox(mailboxWord, 0, 0), buffer, size);
}

int32_t RmDataMfi::getSnapshotInfo(uint8_t targetId, void* out) {
    DcmdMbox mbox;
    mbox.b[0] = targetId;
    return readTwice(
        controller, VX_DCMD_LD_SNAPSHOT_INFO_GET, mbox, kSnapshotHead,
        [](const uint8_t* head, uint32_t* size) {
            *size = kSnapshotHead + kSnapshotEntry * head[32] + kViewEntry * head[33];
            return true;
        },
        static_cast<uint8_t**>(out));
}

int32_t RmDataMfi::getViewInfo(uint8_t targetId, void* buffer) {
    DcmdMbox mbox;
    mbox.b[0] = targetId;
    return sendDcmd(controller, VX_DCMD_LD_VIEW_INFO_GET, mbox, buffer, kViewEntry);
}

int32_t RmDataMfi::getViewList(void* out) {
    return readTwice(
        controller, VX_DCMD_LD_VIEW_LIST_GET, DcmdMbox(), kViewUnit,
        [](const uint8_t* head, uint32_t* size) {
            uint32_t count = u32At(head, 4);
            if (count >= kMaxLds) return false;
            *size = kViewUnit * (count + 1);
            return true;
        },
        static_cast<uint8_t**>(out));
}

int32_t RmDataMfi::getPinnedTargetIdsList(void* out) {
    std::vector<uint8_t> list;
    int32_t status = mfi != nullptr ? mfi->getPinnedTargetIdsList(&list) : -1;
    if (status != 0) return status;
    uint8_t* copy = new uint8_t[list.size()];
    std::memcpy(copy, list.data(), list.size());
    *static_cast<uint8_t**>(out) = copy;
    return 0;
}

int RmDataMfi::vdSortFunc(const void* a, const void* b) {
    VirtualDisk* first = *static_cast<VirtualDisk* const*>(a);
    VirtualDisk* second = *static_cast<VirtualDisk* const*>(b);
    VdId* x = first != nullptr ? dynamic_cast<VdId*>(first->getId()) : nullptr;
    VdId* y = second != nullptr ? dynamic_cast<VdId*>(second->getId()) : nullptr;
    uint16_t ix = x != nullptr ? x->getId() : 0xFFFF, iy = y != nullptr ? y->getId() : 0xFFFF;
    // 1 also for equal ids: no two VDs of a list share one.
    return ix < iy ? -1 : 1;
}

int32_t RmDataMfi::sortVdList(ArrayList<VirtualDisk*>* list) {
    if (list == nullptr) return -1;
    list->sort(&RmDataMfi::vdSortFunc);
    return 0;
}

int32_t RmDataMfi::getEnclPDInfo(uint16_t deviceId, void* buffer) {
    if (buffer == nullptr) return -1;
    std::memset(buffer, 0, sizeof(_VX_PD_INFO));
    DcmdMbox mbox;
    mbox.s[0] = deviceId;
    return sendDcmd(controller, VX_DCMD_PD_GET_INFO, mbox, buffer, sizeof(_VX_PD_INFO));
}

int32_t RmDataMfi::getEnclListInfo(void* buffer) {
    if (buffer == nullptr) return -1;
    std::memset(buffer, 0, sizeof(VX_ENCL_LIST));
    int32_t status = sendDcmd(controller, VX_DCMD_ENCL_GET_LIST, DcmdMbox(), buffer, sizeof(VX_ENCL_LIST));
    VX_ENCL_LIST* list = static_cast<VX_ENCL_LIST*>(buffer);
    if (status == 0 && list->count > kMaxClassicEnclosures) list->count = kMaxClassicEnclosures;
    return status;
}

int32_t RmDataMfi::getVxCfgData(void** out) {
    CfgRecord* cfg = nullptr;
    int32_t status = mfi != nullptr ? mfi->getVxCfgData(&cfg, 0) : -1;
    if (status == 0) *out = cfg;
    return status;
}

int32_t RmDataMfi::getVxExtEnclList(void* out) {
    DcmdMbox mbox;
    mbox.b[0] = 1;
    int32_t status = readTwice(
        controller, VX_DCMD_ENCL_GET_LIST, mbox, kEnclExtFirstReadLength,
        [](const uint8_t* head, uint32_t* size) {
            uint32_t full = u32At(head, 0) + sizeof(VX_ENCL_EXT_LIST);
            if (full > 0xFFFF) return false;
            *size = full;
            return true;
        },
        static_cast<uint8_t**>(out));
    debugLog(3, "Exiting RmDataMfi::getVxExtEnclList retCode = %d\n", status);
    return status;
}

int32_t RmDataMfi::getVxLDVFMapAffiliationList(void* out, uint8_t entries) {
    uint32_t size = kVfAffiliationUnit * entries + kVfAffiliationUnit;
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(size, 1));
    if (buffer == nullptr) return -1;
    int32_t status = sendDcmd(controller, VX_DCMD_LD_VF_AFFILIATION_GET, DcmdMbox(), buffer, size);
    if (status != 0) {
        std::free(buffer);
        return status;
    }
    *static_cast<uint8_t**>(out) = buffer;
    return 0;
}

int32_t RmDataMfi::setVxLDVFMapAffiliationList(void* buffer) {
    if (buffer == nullptr) return -1;
    return sendDcmd(controller, VX_DCMD_LD_VF_AFFILIATION_SET, DcmdMbox(), buffer,
                    u32At(static_cast<uint8_t*>(buffer), 0));
}

int32_t RmDataMfi::getLdVfMap(void* buffer, uint8_t targetId) {
    if (buffer == nullptr) return -1;
    DcmdMbox mbox;
    mbox.b[0] = targetId;
    return sendDcmd(controller, VX_DCMD_LD_VF_MAP_GET, mbox, buffer, u32At(static_cast<uint8_t*>(buffer), 0));
}

int32_t RmDataMfi::setLdVfMap(void* buffer, uint8_t targetId, uint16_t value) {
    if (buffer == nullptr) return -1;
    DcmdMbox mbox;
    mbox.b[0] = targetId;
    mbox.s[1] = value;
    return sendDcmd(controller, VX_DCMD_LD_VF_MAP_SET, mbox, buffer, u32At(static_cast<uint8_t*>(buffer), 0));
}

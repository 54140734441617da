// The configuration source: drive and VD elements, lists, counts, delete, and the new-VD record
// builders handed on to MfiData (addVd, CreateSvd), which no command reaches.
#include "mfi/RmDataMfi.h"

#include <cstring>
#include <vector>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/QxExpLd.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/MakeElement.h"
#include "mfi/MfiCommand.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"
#include "mfi/VdCreateParams.h"
#include "mfi/VdDataMfi.h"
#include "mfi/VdIdMfi.h"
#include "model/Adapter.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementFactory.h"
#include "model/RaidModelCreators.h"
#include "model/VirtualDisk.h"

namespace {

bool isDrive(uint8_t scsiDevType) { return scsiDevType == 0 || scsiDevType == 1; }

bool isUnconfiguredState(uint16_t state) {
    return state != kPdSystem && state != kPdUnconfiguredShielded && state != kPdHotSpareShielded &&
           state != kPdConfiguredShielded;
}

bool isJbodState(uint16_t state) { return state == kPdSystem; }

}  // namespace

RmData* RmDataMfi::create(Controller* controller) { return new RmDataMfi(controller); }

void registerMfiDataSource() { addRmDataCreator(&RmDataMfi::create); }

RmDataMfi::RmDataMfi(Controller* controller) : controller(controller), mfi(MfiData::getInstance(controller)) {}

RmDataMfi::~RmDataMfi() {
    MfiData::releaseInstance(controller);
    if (pdListPtr_ != nullptr)
        debugLog(3, "Entering RmDataMfi::~RmDataMfi pdListPtr_=%lx count=%d\n",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pdListPtr_)), pdListPtr_->getCount());
    retirePdList();
    retired.clear();
}

// A caller may still hold drives of the list, or a kept list of an LD's drives: they are kept
// until the source goes.
void RmDataMfi::retireLdPds() {
    for (auto& kept : ldPds) retired.keep(std::move(kept.second));
    ldPds.clear();
}

void RmDataMfi::retirePdList() {
    pdIndex.reset();
    retireLdPds();
    ldPdsCount = 0;
    if (pdListPtr_ == nullptr) return;
    for (uint16_t i = 0; i < pdListPtr_->getCount(); ++i) retired.keep(pdListPtr_->get(i));
    retired.keep(pdListPtr_);
    pdListPtr_ = nullptr;
}

int32_t RmDataMfi::initialize() {
    if (mfi == nullptr) return -1;
    mfi->dropCaches();
    ldDrivesOf = nullptr;
    ldDrives.clear();
    retirePdList();
    unreadPds.clear();
    return holdPdList();
}

int32_t RmDataMfi::createAdapter(Adapter** out) {
    Adapter* adapter =
        makeElement<Adapter>(RaidElementFactory::kAdapter, new AdapterDataMfi(controller, nullptr), controller);
    if (adapter == nullptr) return -1;
    *out = adapter;
    return 0;
}

PhysicalDevice* RmDataMfi::createPd(PdIdMfi* id) {
    if (id == nullptr) {
        debugLog(3, "Exiting RmDataMfi::createPd as pdIdMfiPtr is NULL\n");
        return nullptr;
    }
    return makeElement<PhysicalDevice>(RaidElementFactory::kPhysicalDevice, new PdDataMfi(controller, id), controller);
}

int32_t RmDataMfi::createVd(VdIdMfi* id, VirtualDisk** out, const VX_LD_CONFIG* ldRecord) {
    VdDataMfi* data = new VdDataMfi(controller, id);
    if (ldRecord != nullptr) {
        data->setLdParametersEntry(&ldRecord->params);
        data->setLdPropertiesEntry(&ldRecord->properties);
    }
    VirtualDisk* vd = makeElement<VirtualDisk>(RaidElementFactory::kVirtualDisk, data, controller);
    if (vd == nullptr) return -1;
    *out = vd;
    return 0;
}

// The drives a caller is handed are drives (an enclosure's device is no drive of any list); the
// list the source keeps for its look-ups holds every entry.
int32_t RmDataMfi::getPdList(ArrayList<PhysicalDevice*>** out) { return listEntries(true, out); }

int32_t RmDataMfi::holdPdList() {
    if (pdListPtr_ != nullptr) return 0;
    const int32_t status = listEntries(false, &pdListPtr_);
    return status != 0 ? status : (pdListPtr_ != nullptr ? 0 : -1);
}

int32_t RmDataMfi::listEntries(bool drivesOnly, ArrayList<PhysicalDevice*>** out) {
    if (mfi == nullptr) return -1;
    const PdListRecord* list = nullptr;
    int32_t status = mfi->getVxPdList(&list);
    if (status != 0) return status;
    std::unique_ptr<ArrayList<PhysicalDevice*>> pds(
        new ArrayList<PhysicalDevice*>(static_cast<uint16_t>(list->count() % 256)));
    for (uint32_t i = 0; i < list->count(); ++i) {
        const VX_PD_ADDRESS* e = list->entry(i);
        if (drivesOnly && !isDrive(e->scsiDevType)) continue;
        PhysicalDevice* pd = createPd(new PdIdMfi(e->enclIndex, e->slotNumber, e->deviceId, e->enclDeviceId));
        if (pd == nullptr || pds->isFull()) {
            delete pd;
            for (uint16_t k = 0; k < pds->getCount(); ++k) delete pds->get(k);
            return -1;
        }
        pds->add(pd);
    }
    *out = pds.release();
    return 0;
}

PhysicalDevice* RmDataMfi::searchPd(EnclSlotId* address) {
    if (pdListPtr_ == nullptr || address == nullptr) return nullptr;
    for (uint16_t i = 0; i < pdListPtr_->getCount(); ++i) {
        PhysicalDevice* pd = pdListPtr_->get(i);
        uint8_t type = 0;
        if (pd == nullptr || pd->getDeviceType(&type) != 0) continue;
        if (!isDrive(type)) continue;
        uint16_t encl = 0;
        uint8_t slot = 0;
        if (pd->getEnclDeviceId(&encl) != 0 || pd->getSlotNumber(&slot) != 0) return nullptr;
        if (encl == address->getEnclId() && slot == address->getSlotId()) return pd;
    }
    return nullptr;
}

PhysicalDevice* RmDataMfi::searchPd(uint16_t deviceId) {
    if (pdListPtr_ == nullptr) {
        debugLog(3, "Exiting RmDataMfi::searchPd using deviceId as pdListPtr_ is NULL\n");
        return nullptr;
    }
    pdIndex.sync(pdListPtr_);
    PhysicalDevice* hit = pdIndex.find(deviceId);
    if (hit != nullptr || !pdIndex.stops()) return hit;
    // The walk in list order ends at the first drive it cannot read.
    if (pdIndex.stopsAtMissingDrive())
        debugLog(3, "Exiting RmDataMfi::searchPd using deviceId as tempPdPtr is NULL\n");
    else
        debugLog(3, "Exiting RmDataMfi::searchPd using deviceId with retCode %d\n", pdIndex.getStopStatus());
    return nullptr;
}

PhysicalDevice* RmDataMfi::getPd(EnclSlotId* address) {
    PhysicalDevice* hit = searchPd(address);
    if (hit != nullptr || address == nullptr || mfi == nullptr) return hit;
    const PdListRecord* list = nullptr;
    if (mfi->getVxPdList(&list) != 0) return nullptr;
    for (uint32_t i = 0; i < list->count(); ++i) {
        const VX_PD_ADDRESS* e = list->entry(i);
        if (e->enclDeviceId != address->getEnclId() || e->slotNumber != address->getSlotId() ||
            e->scsiDevType != kScsiDevDisk)
            continue;
        if (pdListPtr_ == nullptr) return nullptr;
        PhysicalDevice* pd =
            createPd(new PdIdMfi(e->enclIndex, address->getSlotId(), e->deviceId, address->getEnclId()));
        if (pd != nullptr) pdListPtr_->add(pd);
        return pd;
    }
    return nullptr;
}

PhysicalDevice* RmDataMfi::getPd(uint16_t deviceId) {
    if (pdListPtr_ == nullptr) {
        debugLog(3, "Exiting RmDataMfi::getPd using deviceId as pdListPtr_ is NULL\n");
        return nullptr;
    }
    PhysicalDevice* hit = deviceId != kMissingDeviceId ? searchPd(deviceId) : nullptr;
    if (hit != nullptr) return hit;
    PhysicalDevice* pd = createPd(new PdIdMfi(255, 255, deviceId, 0xFFFF));
    if (pd == nullptr) {
        debugLog(3, "Exiting RmDataMfi::getPd using deviceId as pdPtr is NULL\n");
        return nullptr;
    }
    pdListPtr_->add(pd);
    return pd;
}

// A busy record was asked once more by the drive's read; busy again, the drive stays out of the
// list and among the unread ones, and the list answers busy, so that no drive drops out of it
// unseen. Other failures leave the drive out.
bool RmDataMfi::listedState(PhysicalDevice* pd, const VX_PD_ADDRESS* e, uint16_t* state, bool* unread) {
    const int32_t status = pd->getListedFwState(state);
    if (status != VX_STAT_BUSY) return status == 0;
    *unread = true;
    for (const EnclSlotId& u : unreadPds)
        if (u.getEnclId() == e->enclDeviceId && u.getSlotId() == e->slotNumber) return false;
    unreadPds.push_back(EnclSlotId(e->enclDeviceId, e->slotNumber));
    return false;
}

int32_t RmDataMfi::drivesOutsideArrays(bool (*wanted)(uint16_t), ArrayList<PhysicalDevice*>** out) {
    if (mfi == nullptr) return -1;
    const PdListRecord* list = nullptr;
    int32_t status = mfi->getVxPdList(&list);
    if (status != 0) return status;
    CfgRecord* cfg = nullptr;
    status = mfi->getVxCfgData(&cfg, 0);
    debugLog(3, "Entering RmDataMfi::getUncfgPdList- getVxCfgData - retCode:%d\n", status);
    if (status != 0) return status;
    std::unique_ptr<ArrayList<PhysicalDevice*>> pds(
        new ArrayList<PhysicalDevice*>(static_cast<uint16_t>(list->count() % 256)));
    // Every device id an array record names, read once for the whole list.
    std::vector<bool> inArray(0x10000, false);
    for (uint32_t a = 0; a < cfg->arrayCount(); ++a) {
        ConfigArray rec = cfg->array(a);
        for (uint32_t k = 0; k < rec.numDrives && k < kMaxArrayDrives; ++k) inArray[rec.pd[k].deviceId] = true;
    }
    bool unread = false;
    for (uint32_t i = 0; i < list->count(); ++i) {
        const VX_PD_ADDRESS* e = list->entry(i);
        if (!isDrive(e->scsiDevType)) continue;
        if (inArray[e->deviceId]) continue;
        PhysicalDevice* pd = getPd(e->deviceId);
        if (pd == nullptr) return 3;
        uint16_t state = 0;
        if (listedState(pd, e, &state, &unread) && wanted(state)) pds->add(pd);
    }
    *out = pds.release();
    return unread ? static_cast<int32_t>(VX_STAT_BUSY) : 0;
}

int32_t RmDataMfi::getUncfgPdList(ArrayList<PhysicalDevice*>** out) {
    return drivesOutsideArrays(&isUnconfiguredState, out);
}

int32_t RmDataMfi::getRecordedJbodList(ArrayList<PhysicalDevice*>** out) {
    return drivesOutsideArrays(&isJbodState, out);
}

int32_t RmDataMfi::getSystemPdList(ArrayList<PhysicalDevice*>** out) {
    if (mfi == nullptr) return -1;
    const PdListRecord* list = nullptr;
    int32_t status = mfi->getVxSystemPdList(&list);
    if (status != 0) return status;
    std::unique_ptr<ArrayList<PhysicalDevice*>> pds(new ArrayList<PhysicalDevice*>(4));
    bool unread = false;
    for (uint32_t i = 0; i < list->count(); ++i) {
        const VX_PD_ADDRESS* e = list->entry(i);
        debugLog(4, "RmDataMfi::getSystemPdList slotNumber= %d, deviceId=%d\n", e->slotNumber, e->deviceId);
        PhysicalDevice* pd = getPd(e->deviceId);
        if (pd == nullptr) return 3;
        uint16_t state = 0;
        if (listedState(pd, e, &state, &unread) && isJbodState(state)) pds->add(pd);
    }
    *out = pds.release();
    return unread ? static_cast<int32_t>(VX_STAT_BUSY) : 0;
}

int32_t RmDataMfi::getPdCount(uint16_t* out) {
    if (mfi == nullptr) return -1;
    const PdListRecord* list = nullptr;
    int32_t status = mfi->getVxPdList(&list);
    if (status != 0) return status;
    uint32_t count = 0;
    for (uint32_t i = 0; i < list->count(); ++i)
        if (isDrive(list->entry(i)->scsiDevType)) ++count;
    *out = static_cast<uint16_t>(count);
    return 0;
}

int32_t RmDataMfi::getVdCount(uint8_t* out) {
    if (mfi == nullptr) return -1;
    const VX_LD_LIST* list = nullptr;
    int32_t status = mfi->getVxLdList(&list);
    if (status != 0) return status;
    *out = static_cast<uint8_t>(list->ldCount > 255 ? 255 : list->ldCount);
    return 0;
}

int32_t RmDataMfi::getNonOptVdCount(uint16_t* out) {
    if (mfi == nullptr) return -1;
    const VX_LD_LIST* list = nullptr;
    int32_t status = mfi->getVxLdList(&list);
    if (status != 0) return status;
    uint16_t count = 0;
    for (uint32_t i = 0; i < list->ldCount; ++i)
        if (list->ld[i].state != kLdOptimal) ++count;
    *out = count;
    return 0;
}

int32_t RmDataMfi::isVdOptimal(uint8_t* out) {
    if (mfi == nullptr) return -1;
    const VX_LD_LIST* list = nullptr;
    int32_t status = mfi->getVxLdList(&list);
    if (status != 0) return status;
    for (uint32_t i = 0; i < list->ldCount; ++i)
        if (list->ld[i].state != kLdOptimal) *out = 0;
    return 0;
}

int32_t RmDataMfi::isPdOptimal() {
    if (mfi == nullptr) return -1;
    const PdListRecord* list = nullptr;
    int32_t status = mfi->getVxPdList(&list);
    if (status != 0) return status;
    for (uint32_t i = 0; i < list->count(); ++i) {
        PhysicalDevice* pd = getPd(list->entry(i)->deviceId);
        uint16_t state = 0;
        if (pd != nullptr) pd->getFwState(&state);
    }
    return 0;
}

int32_t RmDataMfi::getVdList(ArrayList<VirtualDisk*>** out) {
    if (mfi == nullptr) return -1;
    const VX_LD_LIST* list = nullptr;
    int32_t status = mfi->getVxLdList(&list);
    if (status != 0) return status;
    std::unique_ptr<ArrayList<VirtualDisk*>> vds(
        new ArrayList<VirtualDisk*>(static_cast<uint16_t>(list->ldCount % 256)));
    for (uint32_t i = 0; i < list->ldCount; ++i) {
        VirtualDisk* vd = nullptr;
        if (createVd(new VdIdMfi(list->ld[i].targetId, list->ld[i].seqNum), &vd, nullptr) != 0) {
            for (uint16_t k = 0; k < vds->getCount(); ++k) delete vds->get(k);
            return -1;
        }
        vds->add(vd);
    }
    *out = vds.release();
    return 0;
}

int32_t RmDataMfi::getVd(VdId* id, VirtualDisk** out) {
    VdIdMfi* vid = dynamic_cast<VdIdMfi*>(id);
    if (vid == nullptr || out == nullptr || vid->getId() == VdIdMfi::kPlannedTargetId || mfi == nullptr) return -1;
    const VX_LD_LIST* list = nullptr;
    int32_t status = mfi->getVxLdList(&list);
    if (status != 0) return status;
    // The LD is found by its target id, not by its position in the list.
    for (uint32_t i = 0; i < list->ldCount; ++i) {
        if (list->ld[i].targetId != vid->getTargetId()) continue;
        uint16_t seqNum = vid->getSeqNum() == VdIdMfi::kNoSeqNum ? list->ld[i].seqNum : vid->getSeqNum();
        return createVd(new VdIdMfi(list->ld[i].targetId, seqNum), out, nullptr);
    }
    return -1;
}

int32_t RmDataMfi::getVd(VdId* id, VirtualDisk**, uint32_t flag) {
    VdIdMfi* vid = dynamic_cast<VdIdMfi*>(id);
    if (flag != 1 || vid == nullptr || vid->getId() == VdIdMfi::kPlannedTargetId || mfi == nullptr) return -1;
    const VX_LD_LIST* list = nullptr;
    int32_t status = mfi->getVxLdList(&list);
    if (status != 0) return status;
    if (vid->getSeqNum() == VdIdMfi::kNoSeqNum)
        for (uint32_t i = 0; i < list->ldCount; ++i)
            if (list->ld[i].targetId == vid->getTargetId()) {
                vid->setSeqNum(list->ld[i].seqNum);
                break;
            }
    return 0;
}

int32_t RmDataMfi::deleteVd(VdId* id, uint8_t isCacheVd, uint8_t force, uint8_t discardCache) {
    if (id == nullptr || mfi == nullptr) return -1;
    const VX_LD_LIST* list = nullptr;
    int32_t status = mfi->getVxLdList(&list);
    if (status != 0) return status;
    const VX_LD_REF_ENTRY* entry = nullptr;
    for (uint32_t i = 0; i < list->ldCount && entry == nullptr; ++i)
        if (list->ld[i].targetId == id->getTargetId()) entry = &list->ld[i];
    if (entry == nullptr) return -1;
    DcmdMbox mbox;
    mbox.w[0] = ldReference(entry->targetId, entry->seqNum);
    mbox.b[4] = force;
    mbox.b[6] = discardCache;
    uint8_t targetId = entry->targetId;
    status = sendDcmd(controller, VX_DCMD_LD_DELETE, mbox, nullptr, 0);
    if (status != 0) return status;
    // The exposure follows the delete the controller accepted.
    if (isCacheVd == 0) {
        QxExpLd* exposure = QxExpLd::getInstance(controller->getControllerId()->getIndex());
        if (exposure == nullptr || exposure->notifyConfigChange(controller, targetId, 1) != 0) return -2;
    }
    return 0;
}

int32_t RmDataMfi::getEmptyVd(VirtualDisk** out, uint8_t prl, uint8_t stripeSize, uint8_t currentCache,
                              uint8_t defaultCache, uint8_t encryption) {
    VdDataMfi* data = new VdDataMfi(controller, new VdIdMfi(VdIdMfi::kPlannedTargetId, VdIdMfi::kNoSeqNum));
    data->setOwnRecord(prl, stripeSize, currentCache, defaultCache, encryption);
    *out = makeElement<VirtualDisk>(RaidElementFactory::kVirtualDisk, data, controller);
    return 0;
}

// addVd and CreateSvd hand a VdCreateParams to the record builders of MfiData. No command
// reaches them: the add-VD commands build their records through commitConfig.
int32_t RmDataMfi::addVd(void* request) {
    return mfi != nullptr ? mfi->addVd(static_cast<VdCreateParams*>(request)) : -1;
}

int32_t RmDataMfi::CreateSvd(VirtualDisk* vd, SpanPdLists* spans, void* options) {
    return mfi != nullptr ? mfi->CreateSvd(vd, spans, static_cast<VdCreateParams*>(options)) : -1;
}

int32_t RmDataMfi::isNewVdOnFreshPdAllowed(uint8_t* out) {
    *out = 1;
    return 0;
}

int32_t RmDataMfi::isNewVdOnFreeSpaceAllowed(DiskGroup*, uint8_t* out) {
    *out = 1;
    return 0;
}

int32_t RmDataMfi::isTargetIdInUse(uint8_t targetId, uint8_t reread) {
    return isTargetIdAlreadyUsed(targetId, reread) ? 1 : 0;
}

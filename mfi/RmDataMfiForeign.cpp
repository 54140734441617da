// Foreign configurations of the configuration source: count, read as a snapshot, import, clear,
// orphan drives and the drives locked by a foreign key.
#include <cstring>
#include <memory>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/QxExpLd.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/MfiCommand.h"
#include "mfi/RmDataMfi.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/RmCfg.h"

namespace {

const uint32_t kForeignScanLength = 196;
const uint8_t kAllForeign = 255;

DcmdMbox indexMbox(uint8_t index) {
    DcmdMbox mbox;
    mbox.b[0] = index;
    return mbox;
}

// Destroys a fresh drive list and its elements.
void destroyList(ArrayList<PhysicalDevice*>* list) {
    if (list == nullptr) return;
    for (uint16_t i = 0; i < list->getCount(); ++i) delete list->get(i);
    delete list;
}

// A drive query that answers yes; a failed query answers no.
bool answers(PhysicalDevice* pd, int32_t (PhysicalDevice::*query)(uint8_t*)) {
    uint8_t value = 0;
    return (pd->*query)(&value) == 0 && value != 0;
}

}  // namespace

int32_t RmDataMfi::getFrnCfgCount(uint8_t* statusOut) {
    debugLog(3, "Entering RmDataMfi::getFrnCfgCount");
    uint8_t reply[kForeignScanLength] = {};
    int32_t status = sendDcmd(controller, VX_DCMD_CFG_FOREIGN_SCAN, DcmdMbox(), reply, sizeof(reply));
    if (statusOut != nullptr) *statusOut = static_cast<uint8_t>(status);
    if (status != 0) return -1;
    uint32_t count = 0;
    std::memcpy(&count, reply, sizeof(count));
    debugLog(4, "RmDataMfi::getFrnCfgCount count=%u", count);
    return static_cast<int32_t>(count);
}

int32_t RmDataMfi::getFrnRmCfg(RmCfg** out, uint8_t index, uint8_t preview) {
    debugLog(3, "Entering RmDataMfi::getFrnRmCfg index=%d preview=%d", index, preview);
    if (out == nullptr || mfi == nullptr || adapter() == nullptr) return -1;
    uint32_t opcode = preview ? VX_DCMD_CFG_FOREIGN_PREVIEW : VX_DCMD_CFG_FOREIGN_DISPLAY;
    ArrayLayout layout = mfi->arrayLayout();
    std::unique_ptr<CfgRecord> record(new CfgRecord);
    record->layout = layout;
    record->bytes.assign(kConfigFirstReadLength, 0);
    int32_t status = sendDcmd(controller, opcode, indexMbox(index), record->data(), kConfigFirstReadLength);
    if (status != 0) return status;
    VX_CONFIG_HEADER head;
    std::memcpy(&head, record->data(), sizeof(head));
    // The counts size the second read (16-bit, so bounded); a record size other than the
    // layout's for a non-empty part is refused.
    if ((head.arrayCount != 0 && head.arraySize != arrayRecordSize(layout)) ||
        (head.logDrvCount != 0 && head.logDrvSize != sizeof(VX_LD_CONFIG)) ||
        (head.sparesCount != 0 && head.sparesSize != sizeof(VX_SPARE))) {
        debugLog(2, "RmDataMfi::getFrnRmCfg: record sizes %u/%u/%u refused", head.arraySize, head.logDrvSize,
                 head.sparesSize);
        return -1;
    }
    uint32_t full = configSecondReadLength(head, layout);
    record->bytes.assign(full, 0);
    status = sendDcmd(controller, opcode, indexMbox(index), record->data(), full);
    if (status != 0) return status;
    reinterpret_cast<VX_CONFIG_HEADER*>(record->data())->size = full;
    if (checkConfig(record->data(), full, layout) != ConfigCheck::Ok) {
        debugLog(2, "RmDataMfi::getFrnRmCfg: foreign record refused");
        return -1;
    }
    if (holdPdList() != 0) return -1;
    RmCfg* cfg = nullptr;
    status = createRmCfg(record.get(), &cfg, 1);
    if (status != 0) return status;
    status = cfg->setForeign(1);
    if (status != 0) {
        delete cfg;
        return status;
    }
    // The snapshot's elements point into the record, which is kept until the source goes.
    foreignRecords.push_back(std::move(record));
    *out = cfg;
    return 0;
}

int32_t RmDataMfi::importFrnCfg(uint8_t index) {
    debugLog(3, "Entering RmDataMfi::importFrnCfg index=%d", index);
    int32_t status = sendDcmd(controller, VX_DCMD_CFG_FOREIGN_IMPORT, indexMbox(index), nullptr, 0);
    if (status != 0) return status;
    QxExpLd* exposure = QxExpLd::getInstance(controller->getControllerId()->getIndex());
    if (exposure == nullptr || exposure->notifyConfigChange(controller, 0, 0) != 0) return -2;
    return 0;
}

int32_t RmDataMfi::clearFrnCfg(uint8_t index) {
    debugLog(3, "Entering RmDataMfi::clearFrnCfg index=%d", index);
    if (index != kAllForeign && static_cast<int32_t>(index) >= getFrnCfgCount(nullptr)) return -1;
    return sendDcmd(controller, VX_DCMD_CFG_FOREIGN_CLEAR, indexMbox(index), nullptr, 0);
}

int32_t RmDataMfi::getOrphanPdList(ArrayList<PhysicalDevice*>** out) {
    debugLog(3, "Enetring RmDataMfi::getOrphanPdList");
    if (out == nullptr || *out == nullptr) return -1;
    if (holdPdList() != 0) return -1;
    RmCfg* merged = nullptr;
    int32_t status = getFrnRmCfg(&merged, kAllForeign, 1);
    if (status != 0) return status;
    std::unique_ptr<RmCfg> snapshot(merged);
    ArrayList<Array*>* arrays = snapshot->getArrayList();
    if (arrays == nullptr) return 0;
    for (uint16_t i = 0; i < pdListPtr_->getCount(); ++i) {
        PhysicalDevice* pd = pdListPtr_->get(i);
        if (pd == nullptr || !pd->isForeign() || !pd->isForeignSupported()) continue;
        uint16_t id = 0;
        if (pd->getDeviceId(&id) != 0) continue;
        bool member = false;
        for (uint16_t a = 0; a < arrays->getCount() && !member; ++a) {
            ArrayList<PhysicalDevice*>* pds = nullptr;
            if (arrays->get(a) == nullptr || arrays->get(a)->getPdList(&pds) != 0 || pds == nullptr) continue;
            for (uint16_t k = 0; k < pds->getCount() && !member; ++k) {
                uint16_t other = 0;
                member = pds->get(k) != nullptr && pds->get(k)->getDeviceId(&other) == 0 && other == id;
            }
        }
        if (!member && !(*out)->isFull()) (*out)->add(pd);
    }
    return 0;
}

int32_t RmDataMfi::countLockedForeign(uint16_t* count, bool ekmOnly) {
    if (count == nullptr) return -1;
    *count = 0;
    ArrayList<PhysicalDevice*>* list = nullptr;
    int32_t status = getPdList(&list);
    if (status != 0) return status;
    uint16_t n = 0;
    for (uint16_t i = 0; list != nullptr && i < list->getCount(); ++i) {
        PhysicalDevice* pd = list->get(i);
        if (pd == nullptr || !answers(pd, &PhysicalDevice::isLockedByForeignKey) ||
            !answers(pd, &PhysicalDevice::isLocked))
            continue;
        if (ekmOnly && !answers(pd, &PhysicalDevice::isLockedByEKM)) continue;
        ++n;
    }
    destroyList(list);
    *count = n;
    return 0;
}

int32_t RmDataMfi::getLockedForeignPDCount(uint16_t* out) { return countLockedForeign(out, false); }
int32_t RmDataMfi::getEKMLockedFrgPDCnt(uint16_t* out) { return countLockedForeign(out, true); }

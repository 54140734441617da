// Saving the controller's configuration to a file and restoring it from one.
#include <cstring>
#include <memory>
#include <vector>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/QxExpLd.h"
#include "base/UserFile.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/MfiCommand.h"
#include "mfi/RmDataMfi.h"
#include "mfi/SavedConfig.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

const uint8_t kAllTargets = 255;

// A fresh drive list with its elements, destroyed with the holder.
struct DriveList {
    ArrayList<PhysicalDevice*>* list = nullptr;
    ~DriveList() {
        if (list == nullptr) return;
        for (uint16_t i = 0; i < list->getCount(); ++i) delete list->get(i);
        delete list;
    }
    PhysicalDevice* find(uint16_t deviceId) const {
        for (uint16_t i = 0; list != nullptr && i < list->getCount(); ++i) {
            uint16_t id = 0;
            if (list->get(i) != nullptr && list->get(i)->getDeviceId(&id) == 0 && id == deviceId) return list->get(i);
        }
        return nullptr;
    }
};

}  // namespace

int32_t RmDataMfi::saveConfiguration(const std::string& fileName) {
    debugLog(3, "Entering RmDataMfi::saveConfiguration");
    if (mfi == nullptr) return -1;
    CfgRecord* cfg = nullptr;
    int32_t status = mfi->getVxCfgData(&cfg, 0);
    if (status != 0) return status;
    uint8_t properties[savedcfg::kPropertiesSize] = {};
    status = sendDcmd(controller, VX_DCMD_CTRL_PROPERTIES_GET, DcmdMbox(), properties, sizeof(properties));
    if (status != 0) return status;
    // The record as its counts give it, its own size field saying so.
    uint32_t blobSize = configSecondReadLength(cfg->header(), cfg->layout);
    if (blobSize > cfg->bytes.size()) return -1;
    std::vector<uint8_t> blob(cfg->bytes.begin(), cfg->bytes.begin() + blobSize);
    reinterpret_cast<VX_CONFIG_HEADER*>(blob.data())->size = blobSize;
    // Without SSD-cache associations no list is written.
    std::vector<uint8_t> list;
    uint8_t* read = nullptr;
    if (getSscdTargetIdsList(&read, kAllTargets) == 0 && read != nullptr) {
        std::unique_ptr<uint8_t[]> held(read);
        uint32_t count = 0;
        std::memcpy(&count, read + 4, sizeof(count));
        // The query bounded the count by the bytes it read: a head and count ids.
        if (count != 0) {
            list.assign(read, read + savedcfg::kListHead + count);
            uint32_t size = static_cast<uint32_t>(list.size());
            std::memcpy(list.data(), &size, sizeof(size));
        }
    }
    std::vector<uint8_t> file = savedcfg::build(blob, properties, list);
    if (const int why = userfile::replace(fileName, file.data(), file.size())) {
        debugLog(2, "RmDataMfi::saveConfiguration: the file could not be written");
        userfile::noteRefusal(fileName, why);
        return -1;
    }
    return 0;
}

int32_t RmDataMfi::restoreConfiguration(const std::string& fileName, RestoreReach* reach) {
    debugLog(3, "Entering RmDataMfi::restoreConfiguration");
    RestoreReach ignored;
    if (reach == nullptr) reach = &ignored;
    *reach = RestoreReach::Nothing;
    if (mfi == nullptr) return -1;
    std::vector<uint8_t> file;
    if (const int why = userfile::readAll(fileName, savedcfg::kMaxFileSize, &file)) {
        userfile::noteRefusal(fileName, why);
        return -1;
    }
    savedcfg::Parts parts;
    savedcfg::Check check = savedcfg::parse(file, mfi->arrayLayout(), &parts);
    if (check != savedcfg::Check::Ok) {
        debugLog(2, "RmDataMfi::restoreConfiguration: file refused (check %d)", static_cast<int>(check));
        return -1;
    }
    RaidManager* model = RaidManager::getInstance(controller);
    if (model == nullptr) return -1;
    model->refresh();
    Adapter* own = nullptr;
    if (model->getAdapter(&own) != 0 || own == nullptr) return -1;
    DriveList drives;
    if (getPdList(&drives.list) != 0 || drives.list == nullptr) return -1;

    CfgRecord blob;
    blob.layout = mfi->arrayLayout();
    blob.bytes = parts.blob;
    for (uint32_t i = 0; i < blob.arrayCount(); ++i) {
        ConfigArray a = blob.array(i);
        for (uint32_t k = 0; k < a.numDrives && k < kMaxArrayDrives; ++k) {
            if (a.pd[k].deviceId == kMissingDeviceId) continue;
            PhysicalDevice* pd = drives.find(a.pd[k].deviceId);
            if (pd == nullptr) return -1;
            uint16_t seqNum = 0;
            if (pd->getSeqNum(&seqNum) != 0) return -1;
            a.pd[k].seqNum = seqNum;
            int32_t status = pd->spinUp();
            if (status != 0) return status;
        }
        writeConfigArray(blob.data(), blob.layout, i, a);
    }
    for (uint32_t j = 0; j < blob.ldCount(); ++j) const_cast<VX_LD_CONFIG*>(blob.ld(j))->properties.seqNum = 0;
    for (uint32_t m = 0; m < blob.spareCount(); ++m) {
        VX_SPARE* spare = const_cast<VX_SPARE*>(blob.spare(m));
        PhysicalDevice* pd = drives.find(spare->deviceId);
        uint16_t seqNum = 0;
        if (pd == nullptr || pd->getSeqNum(&seqNum) != 0) return -1;
        spare->seqNum = seqNum;
    }
    int32_t status =
        sendDcmd(controller, VX_DCMD_CFG_ADD, DcmdMbox(), blob.data(), static_cast<uint32_t>(blob.bytes.size()));
    if (status != 0) return status;
    *reach = RestoreReach::Configuration;
    QxExpLd* exposure = QxExpLd::getInstance(controller->getControllerId()->getIndex());
    if (exposure == nullptr || exposure->notifyConfigChange(controller, 0, 0) != 0) return -2;
    uint16_t propertiesSeq = 0;
    own->getseqNum(&propertiesSeq);
    std::memcpy(parts.properties.data(), &propertiesSeq, sizeof(propertiesSeq));
    status = sendDcmd(controller, VX_DCMD_CTRL_PROPERTIES_SET, DcmdMbox(), parts.properties.data(),
                      static_cast<uint32_t>(parts.properties.size()));
    // A refused properties write ends the restore: a later success must not hide it.
    if (status != 0) return status;
    *reach = RestoreReach::Properties;
    uint32_t count = 0;
    if (parts.list.size() >= savedcfg::kListHead) std::memcpy(&count, parts.list.data() + 4, sizeof(count));
    if (count != 0) {
        DcmdMbox mbox;
        mbox.w[0] = kAllTargets;
        status = sendDcmd(controller, VX_DCMD_LD_SSCD_TARGET_IDS_SET, mbox, parts.list.data(),
                          static_cast<uint32_t>(parts.list.size()));
    }
    if (status == 0) *reach = RestoreReach::Everything;
    return status;
}

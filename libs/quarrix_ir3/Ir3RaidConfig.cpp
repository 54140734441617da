// Configuration records built from the active RAID configuration page, and the RAID actions that
// delete and create volumes' parts.
#include "libs/quarrix_ir3/Ir3RaidConfig.h"

#include <cstring>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3OsMapping.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

namespace {

const uint8_t kActionDeleteVolume = 0x03, kActionCreateHotSpare = 0x1D, kActionDeleteHotSpare = 0x1E;
const uint8_t kMissing = 1;

void writeHead(uint8_t* head, uint32_t arrays, uint32_t lds, uint32_t spares) {
    std::memset(head, 0, kConfigHeadSize);
    wr32(head, 0, kConfigHeadSize + kArrayRecordSize * arrays + kLdRecordSize * lds + kSpareRecordSize * spares);
    wr16(head, 4, static_cast<uint16_t>(arrays));
    wr16(head, 6, kArrayRecordSize);
    wr16(head, 8, static_cast<uint16_t>(lds));
    wr16(head, 10, kLdRecordSize);
    wr16(head, 12, static_cast<uint16_t>(spares));
    wr16(head, 14, kSpareRecordSize);
}

const QX_IR_PD_INFO_S* findPd(const std::vector<QX_IR_PD_INFO_S>& pds, uint32_t n, bool byNumber, uint16_t key,
                              uint16_t ldTarget) {
    for (uint32_t i = 0; i < n; ++i) {
        if (byNumber && pds[i].physDiskNum == key && pds[i].ldTargetId == ldTarget) return &pds[i];
        if (!byNumber && pds[i].targetId == key) return &pds[i];
    }
    return nullptr;
}

}  // namespace

const QX_IR_PD_INFO_S* FindCachedPd(const std::vector<QX_IR_PD_INFO_S>& pds, uint32_t n, uint16_t targetId) {
    return findPd(pds, n, false, targetId, 0);
}

uint32_t FillArrayAndLd(uint32_t ctrlId, uint8_t* array, uint8_t* ld, uint16_t d, const uint8_t* page0,
                        const std::vector<QX_IR_PD_INFO_S>& pds, uint32_t npds) {
    std::vector<uint8_t> info(kLdInfoSize, 0);
    uint32_t rval = GetLDInfoFunc(ctrlId, info.data(), page0, d);
    if (rval != QX_SUCCESS) {
        QXDebugLog("FillArrayAndLd: GetLDInfoFunc failed, nLogDrvIndex: %d, rval: 0x%x\n", d, rval);
        return rval;
    }
    std::memcpy(ld, info.data(), kLdRecordSize);
    wr16(array, 10, d);
    wr64(array, 0, rd64(info.data(), 72));
    RaidPage disk(kPhysDiskPage0Size);
    RaidPage disk1(36);
    if (!disk.ok() || !disk1.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    const uint8_t members = page0[36] < kMaxArrayDrives ? page0[36] : kMaxArrayDrives;
    for (uint32_t m = 0; m < members; ++m) {
        const uint8_t number = page0[40 + 4 * m + 2];
        rval = ReadPhysDiskPage0(ctrlId, number, disk.slot());
        if (rval != QX_SUCCESS) {
            QXDebugLog("FillArrayAndLd: GetPhysDiskPage0 failed, devSel.PhysDiskNum: %d, rval: 0x%x\n", number, rval);
            return rval;
        }
        uint8_t* e = array + 32 + 8 * array[8];
        wr16(e, 0, kNoHandle);
        if (disk.get()[81] != kMissing) {
            const QX_IR_PD_INFO_S* pd = findPd(pds, npds, true, number, ld[0]);
            if (pd != nullptr) {
                wr16(e, 0, pd->deviceId);
                e[6] = static_cast<uint8_t>(pd->enclDeviceId);
            }
        }
        wr16(e, 4, PhysDiskStateToFwState(disk.get()[80], disk.get()[81]));
        rval = GetPhysDiskPage1(ctrlId, number, disk1.slot());
        if (rval != QX_SUCCESS) return rval;
        if (disk1.get()[4] != 0 && rd16(disk1.get(), 34) != 1) e[7] = disk1.get()[32];
        ++array[8];
    }
    return QX_SUCCESS;
}

ConfigView::ConfigView(const std::vector<uint8_t>& record) : base(record.data()), nArrays(0), nLds(0), nSpares(0) {
    if (record.size() < kConfigHeadSize) return;
    const uint64_t a = rd16(base, 4), l = rd16(base, 8), s = rd16(base, 12);
    const uint64_t need = kConfigHeadSize + kArrayRecordSize * a + kLdRecordSize * l + kSpareRecordSize * s;
    if (need > record.size()) return;
    nArrays = static_cast<uint32_t>(a);
    nLds = static_cast<uint32_t>(l);
    nSpares = static_cast<uint32_t>(s);
}

const uint8_t* ConfigView::array(uint32_t i) const { return base + kConfigHeadSize + kArrayRecordSize * i; }
const uint8_t* ConfigView::ld(uint32_t i) const { return array(nArrays) + kLdRecordSize * i; }
const uint8_t* ConfigView::spare(uint32_t i) const { return ld(nLds) + kSpareRecordSize * i; }

uint32_t ReadConfigFunc(uint32_t ctrlId, uint8_t* buffer, uint32_t size) {
    uint8_t head[kConfigHeadSize];
    writeHead(head, 0, 0, 0);
    std::vector<RaidElement> elements;
    uint32_t rval = ActiveConfigElements(ctrlId, &elements);
    if (rval != QX_SUCCESS) {
        std::memcpy(buffer, head, size < kConfigHeadSize ? size : kConfigHeadSize);
        return rval;
    }
    QXDebugLog("GetRaidConfigPage success\n");
    std::vector<QX_IR_PD_INFO_S> pds(kMaxPds);
    const uint32_t npds = CopyValidPds(ctrlId, pds.data(), kMaxPds);
    std::vector<uint8_t> arrays, lds, spares;
    RaidPage page0(kVolPage0Size);
    RaidPage disk(kPhysDiskPage0Size);
    if (!page0.ok() || !disk.ok()) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint16_t d = 0;
    for (const RaidElement& e : elements) {
        if (e.type != 0) continue;
        rval = ReadVolumePage0(ctrlId, e.volDevHandle, page0.slot());
        if (rval != QX_SUCCESS) return rval;
        arrays.resize(arrays.size() + kArrayRecordSize, 0);
        lds.resize(lds.size() + kLdRecordSize, 0);
        rval = FillArrayAndLd(ctrlId, &arrays[arrays.size() - kArrayRecordSize], &lds[lds.size() - kLdRecordSize], d,
                              page0.get(), pds, npds);
        if (rval != QX_SUCCESS) return rval;
        ++d;
    }
    for (const RaidElement& e : elements) {
        if (e.type != 2) continue;
        rval = ReadPhysDiskPage0(ctrlId, e.physDiskNum, disk.slot());
        if (rval != QX_SUCCESS) return rval;
        const QX_IR_PD_INFO_S* pd = findPd(pds, npds, false, rd16(disk.get(), 4), 0);
        spares.resize(spares.size() + kSpareRecordSize, 0);
        wr16(&spares[spares.size() - kSpareRecordSize], 0, pd != nullptr ? pd->deviceId : kNoHandle);
    }
    writeHead(head, d, d, static_cast<uint32_t>(spares.size() / kSpareRecordSize));
    const uint32_t total = rd32(head, 0);
    std::memcpy(buffer, head, size < kConfigHeadSize ? size : kConfigHeadSize);
    if (size >= total) {
        uint8_t* at = buffer + kConfigHeadSize;
        for (const std::vector<uint8_t>* part : {&arrays, &lds, &spares}) {
            if (!part->empty()) std::memcpy(at, part->data(), part->size());
            at += part->size();
        }
    }
    return QX_SUCCESS;
}

uint32_t ReadConfigData(uint32_t ctrlId, std::vector<uint8_t>* record) {
    record->assign(616, 0);
    uint32_t rval = ReadConfigFunc(ctrlId, record->data(), static_cast<uint32_t>(record->size()));
    if (rval != QX_SUCCESS) return rval;
    const uint32_t total = rd32(record->data(), 0);
    if (total <= record->size()) return QX_SUCCESS;
    record->assign(total, 0);
    return ReadConfigFunc(ctrlId, record->data(), total);
}

uint32_t GetArrayInfoFunc(uint32_t ctrlId, uint16_t arrayRef, uint8_t* info) {
    std::memset(info, 0, kArrayInfoSize);
    std::vector<uint8_t> record;
    uint32_t rval = ReadConfigData(ctrlId, &record);
    if (rval != QX_SUCCESS) return rval;
    const ConfigView view(record);
    for (uint32_t a = 0; a < view.arrays(); ++a) {
        const uint8_t* array = view.array(a);
        if (rd16(array, 10) != arrayRef) continue;
        std::memcpy(info, array, kArrayRecordSize);
        wr64(info, 288, rd64(array, 0) * array[8]);
        break;
    }
    uint64_t used = 0;
    uint32_t count = 0;
    for (uint32_t l = 0; l < view.lds() && count < kMaxLds; ++l) {
        const uint8_t* ld = view.ld(l);
        for (uint32_t span = 0; span < ld[37] && span < 8; ++span) {
            const uint8_t* sp = ld + 64 + 24 * span;
            if (rd16(sp, 16) != arrayRef) continue;
            used += static_cast<uint64_t>(ld[36]) * rd64(sp, 8);
            uint8_t* e = info + 832 + 24 * count++;
            e[0] = ld[0];
            e[1] = ld[32];
            wr64(e, 8, rd64(sp, 0));
            wr64(e, 16, rd64(sp, 8));
            break;
        }
    }
    wr64(info, 296, used);
    wr32(info, 828, count);
    return QX_SUCCESS;
}

uint32_t DeleteRAIDVolume(uint32_t ctrlId, uint8_t ldTargetId) {
    uint16_t handle = 0;
    uint32_t rval = LdTargetIdToHandle(ctrlId, ldTargetId, &handle);
    if (rval != QX_SUCCESS) return rval;
    return SendRaidAction(ctrlId, kActionDeleteVolume, handle, 0, 1);
}

uint32_t DeleteHotSpare(uint32_t ctrlId, uint8_t physDiskNum) {
    return SendRaidAction(ctrlId, kActionDeleteHotSpare, 0, physDiskNum, 0);
}

uint32_t CreateHotSpare(uint32_t ctrlId, uint16_t deviceId) {
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, deviceId, &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    uint32_t rval = SendRaidAction(ctrlId, kActionCreateHotSpare, 0, 0, 1u | static_cast<uint32_t>(pd.targetId) << 16);
    if (rval == QX_SUCCESS) UpdateCtrlCache(ctrlId);
    return rval;
}

uint32_t DeleteLDFunc(uint32_t ctrlId, uint8_t ldTargetId) {
    uint32_t rval = DeleteRAIDVolume(ctrlId, ldTargetId);
    if (rval != QX_SUCCESS) return rval;
    std::vector<RaidElement> elements;
    uint8_t volumes = 0;
    rval = ActiveConfigElements(ctrlId, &elements, &volumes);
    for (uint32_t e = 0; rval == QX_SUCCESS && volumes == 0 && e < elements.size(); ++e) {
        if (elements[e].type != 2) continue;
        uint32_t r = DeleteHotSpare(ctrlId, elements[e].physDiskNum);
        if (r != QX_SUCCESS) {
            QXDebugLog("DeleteLDFunc: Error deleting hot spare %d rval: %d\n", e, r);
            rval = r;
        }
    }
    UpdateCtrlCache(ctrlId);
    return rval;
}

uint32_t ClearConfigFunc(uint32_t ctrlId) {
    std::vector<RaidElement> elements;
    uint32_t rval = ActiveConfigElements(ctrlId, &elements);
    if (rval != QX_SUCCESS) return rval;
    uint32_t first = QX_SUCCESS;
    for (uint8_t kind : {0, 2}) {
        for (const RaidElement& e : elements) {
            if (e.type != kind) continue;
            uint32_t r = kind == 0 ? SendRaidAction(ctrlId, kActionDeleteVolume, e.volDevHandle, 0, 1)
                                   : DeleteHotSpare(ctrlId, e.physDiskNum);
            if (r != QX_SUCCESS && first == QX_SUCCESS) first = r;
        }
    }
    // The cache follows whatever the adapter now holds, also after a refused deletion.
    UpdateCtrlCache(ctrlId);
    return first;
}

uint32_t ReadConfig(QxLibCmdParam* packet) {
    uint8_t* data = static_cast<uint8_t*>(packetData(packet));
    std::memset(data, 0, packet->dataSize);
    return ReadConfigFunc(packet->ctrlId, data, packet->dataSize);
}

uint32_t DeleteLD(QxLibCmdParam* packet) {
    uint32_t rval = DeleteLDFunc(packet->ctrlId, packet->cmdParam_1b[2]);
    qx_vmware_rescan(packet->ctrlId);
    return rval;
}

uint32_t ClearConfig(QxLibCmdParam* packet) {
    uint32_t rval = ClearConfigFunc(packet->ctrlId);
    qx_vmware_rescan(packet->ctrlId);
    return rval;
}

uint32_t GetArrayInfo(QxLibCmdParam* packet) {
    return GetArrayInfoFunc(packet->ctrlId, rd16(packet->cmdParam_1b, 2), static_cast<uint8_t*>(packetData(packet)));
}

uint32_t CreateHotSpareCmd(QxLibCmdParam* packet) {
    return CreateHotSpare(packet->ctrlId, rd16(packet->cmdParam_1b, 0));
}

}  // namespace qxir3

// Configuration records turned into volume and hot-spare creations; a failed step deletes what the
// command created before it answers.
#include "libs/quarrix_ir3/Ir3AddConfig.h"

#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Discovery.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3OsMapping.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3RaidConfig.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"

namespace qxir3 {

namespace {

const uint8_t kActionCreateVolume = 0x02, kActionDeleteVolume = 0x03;
const uint32_t kIoc6Size = 60, kMfg4Size = 108, kMfg10Size = 104;
const uint8_t kLevelRaid0 = 0, kLevelRaid1 = 1, kLevelRaid1E = 17;
const uint8_t kTypeRaid0 = 0, kTypeRaid1E = 1, kTypeRaid1 = 2;
const uint32_t kCapRaid0 = 0x2, kCapRaid1E = 0x4, kCapRaid1 = 0x8;
// A larger code gives a strip that no 32-bit StripeSize field holds.
const uint8_t kMaxStripeCode = 31;
const uint32_t kSettleMs = 5000;

// The records of an input configuration whose counts were checked against the caller's size.
struct InputConfig {
    uint8_t* base;
    uint32_t arrays, lds, spares;
    uint8_t* array(uint32_t i) const { return base + kConfigHeadSize + kArrayRecordSize * i; }
    uint8_t* ld(uint32_t i) const { return array(arrays) + kLdRecordSize * i; }
    uint8_t* spare(uint32_t i) const { return ld(lds) + kSpareRecordSize * i; }
};

uint32_t inputOf(uint8_t* record, uint32_t size, InputConfig* c) {
    if (size < kConfigHeadSize) return QX_ERR_INCORRECT_DATA_SIZE;
    c->base = record;
    c->arrays = rd16(record, 4);
    c->lds = rd16(record, 8);
    c->spares = rd16(record, 12);
    const uint64_t need = static_cast<uint64_t>(kConfigHeadSize) + uint64_t{kArrayRecordSize} * c->arrays +
                          uint64_t{kLdRecordSize} * c->lds + uint64_t{kSpareRecordSize} * c->spares;
    if (need > size) {
        QXDebugLog("AddConfigFunc: record of %u bytes in %u bytes of data\n", static_cast<unsigned>(need), size);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    for (uint32_t a = 0; a < c->arrays; ++a) {
        if (c->array(a)[8] > kMaxArrayDrives) {
            QXDebugLog("AddConfigFunc: array %u claims %u drives\n", a, c->array(a)[8]);
            return QX_ERR_INVALID_PARAMETER;
        }
    }
    return QX_SUCCESS;
}

uint8_t* arrayOf(const InputConfig& c, const uint8_t* ld) {
    for (uint32_t a = 0; a < c.arrays; ++a)
        if (rd16(c.array(a), 10) == rd16(ld, 80)) return c.array(a);
    return nullptr;
}

// Shapes that leave the creation data undefined, refused before any RAID action.
uint32_t checkShapes(const InputConfig& c) {
    for (uint32_t i = 0; i < c.lds; ++i) {
        const uint8_t* ld = c.ld(i);
        const uint8_t* array = arrayOf(c, ld);
        if (array == nullptr) continue;
        const uint8_t level = ld[32], drives = array[8], code = ld[35];
        const bool striped = level == kLevelRaid0 || level == kLevelRaid1E;
        if (drives == 0 || (level == kLevelRaid1 && drives < 2) || (striped && (code == 0 || code > kMaxStripeCode))) {
            QXDebugLog("AddConfigFunc: ld %u: %u drives, raid level %u, stripe code %u not creatable\n", i, drives,
                       level, code);
            return QX_ERR_INVALID_PARAMETER;
        }
    }
    return QX_SUCCESS;
}

bool levelSupported(uint32_t capabilities, uint8_t level, uint8_t drives) {
    if (level == kLevelRaid0) return (capabilities & kCapRaid0) != 0;
    if (level == kLevelRaid1 && drives == 2) return (capabilities & kCapRaid1) != 0;
    if (level == kLevelRaid1E && drives > 2) return (capabilities & kCapRaid1E) != 0;
    return true;
}

// Deletes the volumes of the first count LD records, or of all of them and the first count spares.
void CleanUp(uint32_t ctrlId, bool all, uint32_t count, const InputConfig& c) {
    const uint32_t lds = all ? c.lds : count;
    for (uint32_t i = 0; i < lds; ++i) {
        uint32_t rval = DeleteRAIDVolume(ctrlId, c.ld(i)[0]);
        if (rval != QX_SUCCESS) QXDebugLog("CleanUp: DeleteRAIDVolume failed, rval %x\n", rval);
    }
    if (!all) return;
    for (uint32_t k = 0; k < count; ++k) {
        QX_IR_PD_INFO_S pd;
        uint32_t rval = QX_ERR_DEVICE_NOT_FOUND;
        if (GetPdByDeviceId(ctrlId, rd16(c.spare(k), 0), &pd)) rval = DeleteHotSpare(ctrlId, pd.physDiskNum);
        if (rval != QX_SUCCESS) QXDebugLog("CleanUp: DeleteHotSpare failed, rval %x\n", rval);
    }
    // The spares' creation refreshed the cache; it follows their removal too.
    UpdateCtrlCache(ctrlId);
}

uint32_t AddLogicalDrive(uint32_t ctrlId, uint8_t* ld, const uint8_t* array) {
    std::vector<QX_IR_PD_INFO_S> pds(kMaxPds);
    const uint32_t npds = CopyValidPds(ctrlId, pds.data(), kMaxPds);
    const uint8_t level = ld[32], drives = array[8];
    if ((level == kLevelRaid1E && ld[33] != 0) || (level == kLevelRaid1 && drives > 2)) return QX_ERR_INVALID_PARAMETER;
    RaidPage ioc6(kIoc6Size);
    if (!ioc6.ok()) {
        QXDebugLog("AddLogicalDrive: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (GetIOCPage6(ctrlId, ioc6.slot()) != QX_SUCCESS) std::memset(ioc6.get(), 0, kIoc6Size);
    if ((level == kLevelRaid0 && drives < ioc6.get()[12]) ||
        (level != kLevelRaid0 && level != kLevelRaid1 && level != kLevelRaid1E)) {
        QXDebugLog("AddLogicalDrive: Incorrect RAID Level %d\n", level);
        return QX_ERR_INVALID_RAID_LEVEL;
    }
    if (level == kLevelRaid1) ld[35] = 0;

    std::vector<uint8_t> info(kPdInfoSize, 0);
    uint32_t count512 = 0, count4k = 0, blockSize = 0;
    for (uint32_t d = 0; d < drives; ++d) {
        const uint16_t deviceId = rd16(array, 32 + 8 * d);
        uint32_t rval = GetPDInfoFunc(ctrlId, deviceId, info.data());
        if (rval != QX_SUCCESS) return rval;
        const uint16_t fwState = rd16(info.data(), 184);
        if (fwState != 0) {
            QXDebugLog("pd in wrong state deviceId %d, fwState %x\n", deviceId, fwState);
            return QX_ERR_INVALID_DEVICE_STATE;
        }
        blockSize = rd16(info.data(), 404);
        if (blockSize == 512) ++count512;
        if (blockSize == 4096) ++count4k;
    }
    QXDebugLog("AddLogicalDrive: CountOf512bDrives(%d) is %u and countOf4kDrives(%d) is %u\n", 512, count512, 4096,
               count4k);
    if (count512 != drives && count4k != drives) {
        QXDebugLog("AddLogicalDrive: Participating PDs are of MIX sector. This configuration is not supported\n");
        return QX_ERR_MIXED_SECTOR_PDS;
    }

    uint64_t blocks = static_cast<uint64_t>(drives) * rd64(ld, 72);
    if (level != kLevelRaid0) blocks /= 2;
    uint64_t strip = 0;
    if (level != kLevelRaid1) {
        strip = (1024ull << (ld[35] - 1)) / blockSize;
        if (strip == 0 || strip > 0xFFFFFFFFull) {
            QXDebugLog("AddLogicalDrive: strip of stripe code %d on %u-byte blocks\n", ld[35], blockSize);
            return QX_ERR_INVALID_PARAMETER;
        }
        blocks -= blocks % strip;
    }
    if (blocks == 0) {
        QXDebugLog("AddLogicalDrive: no blocks to make a volume of\n");
        return QX_ERR_INVALID_PARAMETER;
    }

    RaidPage mfg4(kMfg4Size);
    if (!mfg4.ok()) {
        QXDebugLog("AddLogicalDrive: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval = ReadPage(ctrlId, kPageManufacturing, 0, 4, 0, mfg4.slot(), kMfg4Size, nullptr, 84);
    if (rval != QX_SUCCESS) return rval;
    const uint8_t type = level == kLevelRaid0 ? kTypeRaid0 : (level == kLevelRaid1E ? kTypeRaid1E : kTypeRaid1);
    const uint32_t settings = rd32(mfg4.get(), type == kTypeRaid0 ? 72 : (type == kTypeRaid1E ? 76 : 80));
    QXDebugLog("AddLogicalDrive: volumeSettings = %x\n", settings);

    std::vector<QX_VOL_MEMBER_S> members(drives);
    for (uint32_t d = 0; d < drives; ++d) {
        const uint16_t deviceId = rd16(array, 32 + 8 * d);
        const QX_IR_PD_INFO_S* pd = nullptr;
        for (uint32_t i = 0; i < npds && pd == nullptr; ++i)
            if (pds[i].deviceId == deviceId) pd = &pds[i];
        if (pd == nullptr) return QX_ERR_DEVICE_NOT_FOUND;
        members[d] = {ctrlId, pd->targetId};
    }

    uint32_t word = 0;
    RaidPage mfg10(kMfg10Size);
    if (mfg10.ok() &&
        ReadPage(ctrlId, kPageManufacturing, 0, 10, 0, mfg10.slot(), kMfg10Size, nullptr, 14) == QX_SUCCESS &&
        (mfg10.get()[13] & 1) != 0 && ld[49] == 8) {
        QXDebugLog("AddLogicalDrive: Setting actionDataWord indicating create PI volume");
        word = kCreatePiVolume;
    }
    const QX_VOL_CREATE_S volume = {type,
                                    static_cast<uint32_t>(strip),
                                    blocks,
                                    settings,
                                    word,
                                    ld[39],
                                    ld[24] != 0,
                                    mfg4.get()[101],
                                    rd16(mfg4.get(), 102),
                                    ld + 4};
    rval = CreateRAIDVolume(members.data(), drives, volume);
    if (rval != QX_SUCCESS) {
        QXDebugLog("AddLogicalDrive: CreateRAIDVolume failed, rval %x\n", rval);
        return rval;
    }
    ld[0] = static_cast<uint8_t>(members[0].targetId);
    return QX_SUCCESS;
}

}  // namespace

uint32_t VolumeCreationFlags(uint8_t volumeType, uint8_t initState, bool noBgi) {
    uint32_t flags = initState == 1 ? 0x2 : (initState == 2 ? 0x3 : 0);
    if (!(volumeType == kTypeRaid0 && noBgi)) flags |= kCreationFlagBgi;
    return flags | kCreationFlagsAlways;
}

uint32_t CreateRAIDVolume(QX_VOL_MEMBER_S* members, uint32_t drives, const QX_VOL_CREATE_S& v) {
    const uint32_t ctrlId = members[0].ctrlId;
    std::vector<QX_IR_PD_INFO_S> pds(kMaxPds);
    const uint32_t npds = CopyValidPds(ctrlId, pds.data(), kMaxPds);
    std::vector<uint8_t> data(kVolumeCreationHead + 4 * drives, 0);
    uint8_t* s = data.data();
    s[0] = static_cast<uint8_t>(drives);
    s[1] = v.volumeType;
    wr32(s, 4, VolumeCreationFlags(v.volumeType, v.initState, v.noBgi));
    wr32(s, 8, v.settings);
    s[13] = v.resyncRate;
    wr16(s, 14, v.scrubDuration);
    wr64(s, 16, v.blocks - 1);
    if (v.volumeType == kTypeRaid0 || v.volumeType == kTypeRaid1E) wr32(s, 24, v.stripBlocks);
    std::memcpy(s + 28, v.name16, 16);
    for (uint32_t i = 0; i < drives; ++i) {
        const QX_IR_PD_INFO_S* pd = FindCachedPd(pds, npds, members[i].targetId);
        if (pd == nullptr) {
            QXDebugLog("CreateRAIDVolume: Invalid TargetId: %d\n", members[i].targetId);
            return QX_ERR_MEMBER_NOT_CACHED;
        }
        uint8_t* e = s + kVolumeCreationHead + 4 * i;
        // A mirror names its primary (1) and secondary (2) member.
        e[1] = static_cast<uint8_t>(v.volumeType == kTypeRaid1 ? i + 1 : i);
        wr16(e, 2, pd->devHandle);
        QXDebugLog("CreateRAIDVolume: Adapter = %d, Bus = %d, TargetID = %d, Lun = %d, PhysDiskNum = %d, PhyNum = %d\n",
                   SlotOf(ctrlId), pd->bus, members[i].targetId, 0, pd->physDiskNum, pd->slotNumber);
    }
    char name[17] = {0};
    std::memcpy(name, v.name16, 16);
    QXDebugLog(
        "CreateRAIDVolume: raidVolType = %d, stripeSizeInBlks = %u, numPhysDisks = %u, size = %llu, settings = %u, "
        "actionDataWord = %u\n",
        v.volumeType, v.stripBlocks, drives, static_cast<unsigned long long>(v.blocks), v.settings, v.actionDataWord);
    QXDebugLog("NumPhysDisks: %d VolumeType:%d ResyncRate:%d DataScrubDuration:%d\n", s[0], s[1], s[13], rd16(s, 14));
    QXDebugLog("VolumeCreationFlags: %u VolumeSettings:%u\n", rd32(s, 4), rd32(s, 8));
    QXDebugLog("StripeSize: %u Name: %s\n", rd32(s, 24), name);
    for (uint32_t i = 0; i < drives; ++i)
        QXDebugLog("PhysDiskMap: %d PhysDiskHandle:%d\n", s[kVolumeCreationHead + 4 * i + 1],
                   rd16(s, kVolumeCreationHead + 4 * i + 2));

    QX_RAID_ACTION_S a;
    std::memset(&a, 0, sizeof(a));
    a.ctrlId = ctrlId;
    a.request[0] = kActionCreateVolume;
    wr32(a.request, 16, v.actionDataWord);
    a.data = data.data();
    a.dataSize = static_cast<uint32_t>(data.size());
    a.direction = 1;
    uint32_t rval = RaidActionRequest(&a);
    if (rval != QX_SUCCESS) return rval;
    QXMsSleep(kSettleMs);
    const uint16_t handle = rd16(a.reply, 20);
    uint8_t target = 0;
    rval = VolumeHandleToLdTargetId(ctrlId, handle, &target);
    if (rval != QX_SUCCESS) {
        // A volume no target id can name could never be deleted by one: take it back now.
        QXDebugLog("CreateRAIDVolume: new volume handle 0x%x has no target id\n", handle);
        SendRaidAction(ctrlId, kActionDeleteVolume, handle, 0, 1);
        return rval;
    }
    members[0].targetId = target;
    return QX_SUCCESS;
}

uint32_t AddConfigFunc(uint32_t ctrlId, uint8_t* record, uint32_t size) {
    InputConfig c;
    uint32_t rval = inputOf(record, size, &c);
    if (rval != QX_SUCCESS) return rval;
    RaidPage ioc6(kIoc6Size);
    RaidPage config(56);
    if (!ioc6.ok() || !config.ok()) {
        QXDebugLog("AddConfigFunc: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    rval = GetIOCPage6(ctrlId, ioc6.slot());
    if (rval != QX_SUCCESS) {
        QXDebugLog("AddConfigFunc: GetIOCPage6 failed rval %d\n", rval);
        return rval;
    }
    uint32_t native = 0, foreign = 0;
    rval = GetNumberOfNativeVolumes(ctrlId, &native);
    if (rval != QX_SUCCESS) {
        QXDebugLog("AddConfigFunc: GetNumberOfNativeVolumes failed rval %d\n", rval);
        return rval;
    }
    rval = GetNumberOfForeignVolumes(ctrlId, &foreign);
    if (rval != QX_SUCCESS) {
        QXDebugLog("AddConfigFunc: GetNumberOfForeignVolumes failed rval %d\n", rval);
        return rval;
    }
    const uint8_t* p6 = ioc6.get();
    if (c.lds + native > p6[22]) {
        QXDebugLog("AddConfigFunc: Maximum volume supported by ctrl has reached, maxvol %d\n", p6[22]);
        return QX_ERR_MAX_VOLUMES;
    }
    for (uint32_t i = 0; i < c.lds; ++i) {
        const uint8_t depth = c.ld(i)[37];
        if (depth > 2) {
            QXDebugLog("AddConfigFunc: Incorrect span depth %d\n", depth);
            return QX_ERR_SPAN_DEPTH;
        }
        if (depth == 2 && c.ld(i)[32] != kLevelRaid1) {
            QXDebugLog("AddConfigFunc: Incorrect raid level %d\n", c.ld(i)[32]);
            return QX_ERR_INVALID_RAID_LEVEL;
        }
    }
    rval = GetRaidConfigPage(ctrlId, kActiveRaidConfig, config.slot(), 56);
    if (rval != QX_SUCCESS) return rval;
    uint32_t drives = 0;
    for (uint32_t a = 0; a < c.arrays; ++a) drives += c.array(a)[8];
    const uint8_t* page = config.get();
    if (drives + c.spares + page[8] + page[9] > p6[21]) {
        QXDebugLog(
            "AddConfigFunc: Max Phys disks reached, maxPhysDisks %d, NumActivePhysDisks %d ConfigPage-GHS %d numPDs %u "
            "SpareCount %u\n",
            p6[21], page[9], page[8], drives + c.spares, c.spares);
        return QX_ERR_MAX_PHYS_DISKS;
    }
    rval = checkShapes(c);
    if (rval != QX_SUCCESS) return rval;

    const uint32_t capabilities = rd32(p6, 4);
    for (uint32_t i = 0; i < c.lds; ++i) {
        uint8_t* ld = c.ld(i);
        const uint8_t* array = arrayOf(c, ld);
        if (array == nullptr) {
            CleanUp(ctrlId, false, i, c);
            QXDebugLog("AddConfigFunc: Incorrect arrayref specified in span pLdConfig[i].span[0].arrayRef %d\n",
                       rd16(ld, 80));
            return QX_ERR_INVALID_PARAMETER;
        }
        if (!levelSupported(capabilities, ld[32], array[8])) {
            CleanUp(ctrlId, false, i, c);
            QXDebugLog("AddConfigFunc: Incorrect RAID Level, pLdConfig[i].params.PRL %d\n", ld[32]);
            return QX_ERR_INVALID_RAID_LEVEL;
        }
        rval = AddLogicalDrive(ctrlId, ld, array);
        if (rval != QX_SUCCESS) {
            QXDebugLog("AddConfigFunc: AddLogicalDrive failed for ld %d rval %d\n", i, rval);
            CleanUp(ctrlId, false, i, c);
            return rval;
        }
    }
    for (uint32_t k = 0; k < c.spares; ++k) {
        rval = CreateHotSpare(ctrlId, rd16(c.spare(k), 0));
        if (rval != QX_SUCCESS) {
            QXDebugLog("AddConfigFunc: CreateHotSpare failed for ld %d rval %d\n", k, rval);
            CleanUp(ctrlId, true, k, c);
            return rval;
        }
    }
    QXMsSleep(kSettleMs);
    UpdateCtrlCache(ctrlId);
    return QX_SUCCESS;
}

uint32_t AddConfig(QxLibCmdParam* packet) {
    uint8_t* record = static_cast<uint8_t*>(packetData(packet));
    uint32_t rval =
        record == nullptr ? QX_ERR_INCORRECT_DATA_POINTER : AddConfigFunc(packet->ctrlId, record, packet->dataSize);
    qx_vmware_rescan(packet->ctrlId);
    return rval;
}

}  // namespace qxir3

// The device list and the drive information record, from the device cache, the drive's pages and
// its INQUIRY and READ CAPACITY answers.
#include "libs/quarrix_ir3/Ir3PdInfo.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Topology.h"

namespace qxir3 {

namespace {

const uint32_t kByHandleForm = 0x20000000;
const uint32_t kSataDevice = 0x80, kStpTarget = 0x200, kSspTarget = 0x400;

// A heap page buffer that frees whatever the page reader hands back.
struct Page {
    explicit Page(uint32_t size) : bytes(static_cast<uint8_t*>(std::calloc(1, size))), size(size) {}
    ~Page() { std::free(bytes); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    uint8_t* bytes;
    uint32_t size;
};

uint8_t linkRate(uint8_t negotiated) { return negotiated >= 8 && negotiated <= 11 ? negotiated - 7 : 0; }

uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// 1 when the drive reports a medium rotation rate of 1 (solid state) in its VPD page 0xB1.
uint8_t mediaType(uint32_t ctrlId, uint16_t handle, bool hidden) {
    uint8_t pages[64];
    if (FireSCSIInquiry(ctrlId, handle, hidden, 0x84, sizeof(pages), pages) != QX_SUCCESS) return 0;
    bool listed = false;
    for (uint32_t i = 0; i < pages[3] && 4 + i < sizeof(pages); ++i) listed = listed || pages[4 + i] == 0xB1;
    if (!listed) return 0;
    uint8_t b1[64];
    if (FireSCSIInquiry(ctrlId, handle, hidden, 0xB1, sizeof(b1), b1) != QX_SUCCESS) return 0;
    return be16(b1 + 4) == 1 ? 1 : 0;
}

}  // namespace

uint16_t PhysDiskStateToFwState(uint8_t state, uint8_t offlineReason) {
    switch (state) {
        case 1:
            return 0x11;
        case 2:
            return offlineReason == 1 || offlineReason == 3 || offlineReason == 6 ? 0x11 : 0x10;
        case 3:
        case 7:
            return 0x18;
        case 4:
            return 0x02;
        case 5:
        case 6:
            return 0x14;
        default:
            return 0;
    }
}

uint32_t GetPDListIR(uint32_t ctrlId, uint8_t* buffer, uint32_t dataSize) {
    std::unique_ptr<QX_IR_PD_INFO_S[]> entries(new (std::nothrow) QX_IR_PD_INFO_S[kMaxPds]);
    if (!entries) {
        QXDebugLog("GetPDListIR: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    const uint32_t n = CopyValidPds(ctrlId, entries.get(), kMaxPds);
    const uint32_t size = 8 + kPdListEntry * n + kPdListEntry;
    std::vector<uint8_t> list(size, 0);
    wr32(list.data(), 0, size);
    wr32(list.data(), 4, n);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* e = list.data() + 8 + kPdListEntry * i;
        const QX_IR_PD_INFO_S& pd = entries[i];
        wr16(e, 0, pd.deviceId);
        wr16(e, 2, pd.enclDeviceId);
        e[4] = pd.enclIndex;
        e[5] = pd.slotNumber;
        e[6] = pd.scsiDevType;
        wr64(e, 8, pd.sasAddr[0]);
        wr64(e, 16, pd.sasAddr[1]);
    }
    std::memcpy(buffer, list.data(), size < dataSize ? size : dataSize);
    return QX_SUCCESS;
}

uint32_t GetPDList(QxLibCmdParam* packet) {
    return GetPDListIR(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)), packet->dataSize);
}

uint32_t GetPDInfoFunc(uint32_t ctrlId, uint16_t deviceId, uint8_t* r) {
    Page disk(120);
    if (disk.bytes == nullptr) {
        QXDebugLog("GetPDInfoFunc: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    QXDebugLog("GetPDInfoFunc: Start GetPDInfoFunc for deviceid %d : 0x%x \n", deviceId, deviceId);
    std::memset(r, 0, kPdInfoSize);
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, deviceId, &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    const bool itMode = IsCtrlIT(ctrlId);
    const bool member = pd.physDiskNum != kNotRaidMember;
    const bool spare = member && pd.ldTargetId == kNoHandle;
    const bool hidden = member;
    // Kind: 0 unconfigured, 1 of an active volume (or its spare), 2 of an inactive one.
    uint8_t kind = 0;
    bool diskPage = false;
    if (member) {
        diskPage = GetPhysDiskPage0(ctrlId, pd.physDiskNum, &disk.bytes) == QX_SUCCESS;
        kind = diskPage && (rd32(disk.bytes, 84) & 0x04) != 0 ? 2 : 1;
    } else {
        diskPage =
            ReadPage(ctrlId, kPageRaidPhysDisk, 0, 0, kByHandleForm | pd.devHandle, &disk.bytes, 120) == QX_SUCCESS;
    }
    wr16(r, 0, deviceId);
    QXDebugLog("GetPdInfoFunc: Scsi dev type = %x", pd.scsiDevType);
    const bool isDisk = pd.scsiDevType == 0;
    if (!isDisk) QXDebugLog("GetPdInfoFunc: This is not a hard disk. Getting various sizes does not make sense");
    uint16_t state = 0;
    if (kind == 1 && diskPage) {
        QXDebugLog("GetPDInfoFunc: deviceId = %d, pRaidPhysPage0->PhysDiskState = 0x%X\n", deviceId, disk.bytes[80]);
        state = spare && (disk.bytes[80] == 3 || disk.bytes[80] == 7)
                    ? 0x02
                    : PhysDiskStateToFwState(disk.bytes[80], disk.bytes[81]);
    }
    uint32_t rval = FireSCSIInquiry(ctrlId, pd.devHandle, hidden, 0, 96, r + 4);
    if (rval != QX_SUCCESS)
        QXDebugLog("GetPDInfoFunc: FireSCSIInquiry failed!! pageCode 0, deviceId %d, rval %x\n", deviceId, rval);
    rval = FireSCSIInquiry(ctrlId, pd.devHandle, hidden, 0x83, 64, r + 100);
    if (rval != QX_SUCCESS)
        QXDebugLog("GetPDInfoFunc: FireSCSIInquiry failed!! pageCode 0x%x, deviceId %d, rval %x\n", 0x83, deviceId,
                   rval);
    if (diskPage && (rd32(disk.bytes, 84) & 0x40) != 0) r[371] = 1;

    Page dev(56);
    if (dev.bytes == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = ReadPage(ctrlId, kPageExtended, kExtSasDevice, 0, kByHandleForm | pd.devHandle, &dev.bytes, 56);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetPDInfoFunc: GetSASDevicePage0 failed, devSel.TargetID: %d, rval %x\n", pd.targetId, rval);
        return rval;
    }
    if (rd16(dev.bytes, 10) == 1) {
        Page phy(32);
        if (phy.bytes != nullptr &&
            ReadPage(ctrlId, kPageExtended, kExtSasPhy, 0, dev.bytes[22], &phy.bytes, 32) == QX_SUCCESS)
            r[187] = linkRate(phy.bytes[28] & 0x0F);
        else
            QXDebugLog("GetPDInfoFunc: GetSASPhyPage0 failed, rval %x\n", rval);
    } else {
        Page expander(44);
        uint32_t address = 0x10000000u | (static_cast<uint32_t>(dev.bytes[22]) << 16) | rd16(dev.bytes, 20);
        if (expander.bytes != nullptr &&
            ReadPage(ctrlId, kPageExtended, kExtSasExpander, 1, address, &expander.bytes, 44) == QX_SUCCESS) {
            if (rd16(expander.bytes, 18) == rd16(dev.bytes, 24)) r[187] = linkRate(expander.bytes[31] >> 4);
        } else {
            QXDebugLog("GetPDInfoFunc: GetSASExpanderPage1 failed, rval %x\n", rval);
        }
    }
    wr16(r, 256, pd.enclDeviceId);
    r[258] = pd.enclIndex;
    r[259] = pd.slotNumber;
    wr16(r, 366, pd.partnerEnclDeviceId);
    wr64(r, 216, pd.enclLogicalId);
    QXDebugLog("GetPDInfoFunc: enclosureLogicalID %llx", static_cast<unsigned long long>(pd.enclLogicalId));
    r[165] = (r[4] & 0x1F) == 0x14 ? 0 : (r[4] & 0x1F);
    rval = GetConnectedPortBitmap(ctrlId, deviceId, &r[166]);
    if (rval != QX_SUCCESS) QXDebugLog("GetPDInfoFunc: GetConnectedPortBitmap failed, rval %x\n", rval);

    const uint32_t info = rd32(dev.bytes, 28);
    uint8_t intf = 0;
    if ((info & (kSataDevice | kStpTarget)) != 0) intf = 3;
    if ((info & kSspTarget) != 0) intf = 2;
    r[189] = static_cast<uint8_t>(intf << 4);
    r[401] = intf;
    if (isDisk) {
        if (kind != 0 && !spare) r[188] |= 0x02;
        if (spare) r[188] |= 0x04;
        if (kind == 2) r[188] |= 0x10;
        uint64_t raw = 0, nonCoerced = 0, coerced = 0;
        uint32_t blockLength = 0;
        if (itMode) {
            rval = FireReadCapacity(ctrlId, pd.devHandle, false, &raw, &blockLength);
            if (rval != QX_SUCCESS)
                QXDebugLog(
                    "GetPdInfoFunc: FireReadCapacity : Failed to read capacity of drive, rawSize = %d, rval = %d\n", 0,
                    rval);
            nonCoerced = coerced = raw;
        } else if (diskPage) {
            raw = rd64(disk.bytes, 88);
            nonCoerced = rd64(disk.bytes, 96);
            coerced = rd64(disk.bytes, 104);
        } else {
            QXDebugLog("GetPdInfoFunc: GetSize : Failed to get size, rawSize = %d, rval = %d\n", 0, rval);
        }
        if (raw == 0) state = 0x01;
        wr64(r, 232, raw);
        wr64(r, 240, nonCoerced);
        wr64(r, 248, coerced);
        uint64_t lastLba = 0;
        if (FireReadCapacity(ctrlId, pd.devHandle, hidden, &lastLba, &blockLength) == QX_SUCCESS) {
            // The block length is the low 16 bits of the returned length, as the record holds it.
            wr16(r, 404, static_cast<uint16_t>(blockLength));
            QXDebugLog("GetPdInfoFunc: PD blocklength is ,  %x\n", blockLength);
        }
        r[370] = mediaType(ctrlId, pd.devHandle, hidden);
    }
    wr16(r, 184, state);
    r[192] = pd.numPaths;
    r[193] = pd.pathBitmap & 0x0F;
    wr64(r, 200, pd.sasAddr[0]);
    wr64(r, 208, pd.sasAddr[1]);
    r[421] = r[187];
    QXDebugLog("GetPDInfoFunc: QX_PD_State = 0x%X\n", state);
    if (itMode) r[361] |= 0x20;
    if (pd.enclMgmtType != 0 && (pd.enclDeviceId != kNoHandle || pd.enclMgmtType == 2)) r[361] |= 0x08;
    if (!itMode && spare) r[360] |= 0x40;
    QXDebugLog("GetPDInfoFunc: End GetPDInfoFunc");
    return QX_SUCCESS;
}

uint32_t GetPDInfo(QxLibCmdParam* packet) {
    uint8_t* record = static_cast<uint8_t*>(packetData(packet));
    return GetPDInfoFunc(packet->ctrlId, rd16(packet->cmdParam_1b, 0), record);
}

}  // namespace qxir3

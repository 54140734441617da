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
#include "libs/quarrix_ir3/Ir3DriveChecks.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Membership.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3SpareCheck.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Topology.h"
#include "libs/quarrix_ir3/Ir3Transport.h"

namespace qxir3 {

namespace {

// The two forms go into the top bits of a page address and tell whether the low bits hold a device
// handle or a physical disk number.
const uint32_t kByHandleForm = 0x20000000;
const uint32_t kByNumberForm = 0x10000000;
const uint32_t kIoc6FourKSectors = 0x20;
const uint8_t kActionCompatibility = 0x23;
const uint32_t kEnclosureRetryMs = 5000;
const uint32_t kEnclosureByHandle = 0x10000000;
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

// Maps the codes 8 to 11 to 1 to 4, so 10 becomes 3; any other code gives 0.
uint8_t linkRate(uint8_t negotiated) { return negotiated >= 8 && negotiated <= 11 ? negotiated - 7 : 0; }

// SCSI answers are big-endian, unlike the controller pages, so they need this reader.
uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// 1 when the drive reports a medium rotation rate of 1 (solid state) in its VPD page 0xB1.
uint8_t mediaType(uint32_t ctrlId, uint16_t handle, bool hidden) {
    uint8_t pages[64];
    if (FireSCSIInquiry(ctrlId, handle, hidden, 0x84, sizeof(pages), pages) != QX_SUCCESS) return 0;
    bool listed = false;
    // The list length comes from the drive, so the loop is also bounded by the buffer: at most 60
    // codes after the 4-byte header.
    for (uint32_t i = 0; i < pages[3] && 4 + i < sizeof(pages); ++i) listed = listed || pages[4 + i] == 0xB1;
    if (!listed) return 0;
    uint8_t b1[64];
    if (FireSCSIInquiry(ctrlId, handle, hidden, 0xB1, sizeof(b1), b1) != QX_SUCCESS) return 0;
    return be16(b1 + 4) == 1 ? 1 : 0;
}

// Protection information of the drive (byte 408), when manufacturing page 10 says the controller
// supports it; 0x8015 only when the page buffer cannot be had.
uint32_t protectionInformation(uint32_t ctrlId, uint16_t devHandle, uint8_t physDiskNum, uint8_t* r) {
    Page mfg10(104);
    if (mfg10.bytes == nullptr) {
        QXDebugLog("GetPdInfoFunc: Memory alloc pMnfPage10 failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    // The top three bits of byte 408 belong to other data and survive each path; the low five are
    // rewritten here.
    const uint8_t kept = r[408] & 0xE0;
    uint32_t rval = ReadPage(ctrlId, kPageManufacturing, 0, 10, 0, &mfg10.bytes, 104, nullptr, 14);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetPdInfoFunc: GetManufacturingPage10 failed : 0x%x!!!\n", rval);
        r[408] = kept;
        return QX_SUCCESS;
    }
    if (mfg10.bytes[4] == 0) {
        QXDebugLog("GetPdInfoFunc: OEM identifier not found.\n");
        r[408] = kept;
        return QX_SUCCESS;
    }
    if ((mfg10.bytes[13] & 0x01) == 0) return QX_SUCCESS;
    uint32_t word1 = 0, word2 = 0;
    // The outputs are set only on success, and the second word then carries the protection bits:
    // 0x01 supported, 0x02 enabled.
    rval = RaidCompatibilityCheck(ctrlId, devHandle, physDiskNum, &word1, &word2);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetPdInfoFunc: RAID Compatibility Action Failed : 0x%x!!!\n", rval);
        r[408] = kept;
        return QX_SUCCESS;
    }
    QXDebugLog("GetPdInfoFunc: RAID Compatibility Action Success!!!\n");
    if ((word2 & 0x01) == 0) {
        QXDebugLog("GetPdInfoFunc: PD is not PI Supported, %d\n", word2);
        r[408] = kept;
        return QX_SUCCESS;
    }
    r[408] = kept | 0x1A;
    if ((word2 & 0x02) != 0)
        QXDebugLog("GetPdInfoFunc: PD is PI Enabled, %d\n", word2);
    else
        QXDebugLog("GetPdInfoFunc: PD is PI Disabled, %d\n", 2);
    return QX_SUCCESS;
}

// Logical blocks per physical block exponent from READ CAPACITY (16).
uint32_t emulatedBlockExponent(uint32_t ctrlId, uint16_t devHandle, bool hidden, uint8_t* exponent) {
    QXDebugLog("GetEmulatedBlockSizeUsingReadCap16 : Entry");
    *exponent = 0;
    // Opcode 0x9E with service action 0x10 is READ CAPACITY (16); byte 13 is the low byte of the
    // allocation length and matches the 32-byte buffer.
    uint8_t cdb[16] = {0x9E, 0x10};
    cdb[13] = 32;
    uint8_t data[32];
    uint32_t rval = ScsiRead(ctrlId, devHandle, hidden, cdb, sizeof(cdb), data, sizeof(data));
    // The exponent is the low nibble of byte 13. A value of 3 means 2^3 = 8 logical blocks per
    // physical one, as on a drive with 512-byte logical and 4096-byte physical sectors.
    if (rval != QX_SUCCESS) return rval;
    *exponent = data[13] & 0x0F;
    QXDebugLog("GetEmulatedBlockSizeUsingReadCap16: logicalBlocksPerPhysicalBlockExponent %d", *exponent);
    return QX_SUCCESS;
}

// The enclosure position byte (359) from the enclosure's page 0: chassis slot, enclosure level or
// the OEM byte as its flags say; a page whose flags claim neither is read again after 5 seconds.
uint32_t enclosurePosition(uint32_t ctrlId, uint8_t enclIndex, uint8_t* r) {
    QXDebugLog("GetEnclListFunc : pdi->enclIndex = %x \n", enclIndex);
    Page encl(40);
    if (encl.bytes == nullptr) {
        QXDebugLog("GetPDInfoFunc: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint32_t rval =
        ReadPage(ctrlId, kPageExtended, kExtEnclosure, 0, kEnclosureByHandle | enclIndex, &encl.bytes, 40, nullptr, 40);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetPDInfoFunc: GetSasEnclosurePage0 failed returned rval: %d\n", rval);
        return QX_SUCCESS;
    }
    const uint16_t flags = rd16(encl.bytes, 20);
    // The tests run in this order: 0x20 set takes byte 28, else 0x80 clear takes byte 29, else
    // 0x40 clear takes byte 32. Flags of 0xC0 therefore reach the last branch, which waits and
    // reads again.
    if ((flags & 0x20) != 0) {
        r[359] = encl.bytes[28];
        QXDebugLog("GetPDInfoFunc: pSasEnclPg0->ChassisSlot = %d\n", r[359]);
    } else if ((flags & 0x80) == 0) {
        r[359] = encl.bytes[29];
        QXDebugLog("GetPDInfoFunc: 2: pSasEnclPg0->EnclosureLevel = %x\n", r[359]);
    } else if ((flags & 0x40) == 0) {
        r[359] = encl.bytes[32];
        QXDebugLog("GetPDInfoFunc: 2 :pSasEnclPg0->OEMRD = %x\n", r[359]);
    } else {
        // This blocks the calling thread for the full five seconds, so a drive information request
        // can take that long.
        QXMsSleep(kEnclosureRetryMs);
        rval = ReadPage(ctrlId, kPageExtended, kExtEnclosure, 0, kEnclosureByHandle | enclIndex, &encl.bytes, 40,
                        nullptr, 40);
        if (rval != QX_SUCCESS) {
            QXDebugLog("GetPDInfoFunc: GetSasEnclosurePage0 failed returned rval: %d\n", rval);
        } else if ((rd16(encl.bytes, 20) & 0x40) != 0) {
            r[359] = encl.bytes[29];
            QXDebugLog("GetPDInfoFunc: 1: pSasEnclPg0->EnclosureLevel = %x\n", r[359]);
        } else {
            r[359] = encl.bytes[32];
            QXDebugLog("GetPDInfoFunc: 1: pSasEnclPg0->OEMRD = %x\n", r[359]);
        }
    }
    return QX_SUCCESS;
}

}  // namespace

uint8_t GetPdMediaType(uint32_t ctrlId, uint16_t handle, bool hidden) { return mediaType(ctrlId, handle, hidden); }

// Turns the state byte and offline reason of physical disk page 0 into the state stored in the
// drive record. The reason matters for state 2 alone: reason 3 gives 0x11, reason 0 gives 0x10.
// State 0 and unknown states give 0.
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

// Works on a snapshot copied from the device cache. A cache whose build failed gives its error
// instead of a partial list, which could pass for missing drives.
uint32_t GetPDListIR(uint32_t ctrlId, uint8_t* buffer, uint32_t dataSize) {
    const CQXIRPDInfo* cache = CacheOf(ctrlId);
    if (cache != nullptr && cache->m_buildFailure != QX_SUCCESS) {
        QXDebugLog("GetPDListIR: the device table is not whole (0x%x): no list\n", cache->m_buildFailure);
        return cache->m_buildFailure;
    }
    std::unique_ptr<QX_IR_PD_INFO_S[]> entries(new (std::nothrow) QX_IR_PD_INFO_S[kMaxPds]);
    if (!entries) {
        QXDebugLog("GetPDListIR: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    const uint32_t n = CopyValidPds(ctrlId, entries.get(), kMaxPds);
    // One zeroed entry follows the last drive and is counted in the size: two drives give 8 bytes
    // plus three entries.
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
    // A small buffer gets the front part of the list and still a success. Its first word holds the
    // full size, by which a caller can tell that the list was cut and how much room it needs.
    std::memcpy(buffer, list.data(), size < dataSize ? size : dataSize);
    return QX_SUCCESS;
}

uint32_t GetPDList(QxLibCmdParam* packet) {
    return GetPDListIR(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)), packet->dataSize);
}

// The kind decides how the number is read: non-zero means a physical disk number, zero a device
// handle. Number 3 becomes address 0x10000003 and handle 0x0A becomes 0x2000000A. The three sizes
// are zero after any failure.
uint32_t GetCoercedSize(uint32_t ctrlId, uint16_t number, uint8_t kind, uint64_t* coerced, uint64_t* nonCoerced,
                        uint64_t* raw) {
    *coerced = *nonCoerced = *raw = 0;
    Page disk(kPhysDiskPage0Size);
    if (disk.bytes == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
    const uint32_t address = kind != 0 ? kByNumberForm | (number & 0xFF) : kByHandleForm | number;
    // The need of 112 bytes covers the last of the three 64-bit sizes, at offset 104.
    uint32_t rval = ReadPage(ctrlId, kPageRaidPhysDisk, 0, 0, address, &disk.bytes, kPhysDiskPage0Size, nullptr, 112);
    if (rval != QX_SUCCESS) return rval;
    *raw = rd64(disk.bytes, 88);
    *nonCoerced = rd64(disk.bytes, 96);
    *coerced = rd64(disk.bytes, 104);
    return QX_SUCCESS;
}

// Asks the controller about one drive, which is named both in the request and in the data sent
// along. The two result words come from the reply at offset 20 and are left untouched on failure,
// so callers set them to zero beforehand.
uint32_t RaidCompatibilityCheck(uint32_t ctrlId, uint16_t devHandle, uint8_t physDiskNum, uint32_t* word1,
                                uint32_t* word2) {
    uint8_t input[16] = {0};
    wr16(input, 0, devHandle);
    wr32(input, 4, 1);
    QX_RAID_ACTION_S a;
    std::memset(&a, 0, sizeof(a));
    a.ctrlId = ctrlId;
    a.request[0] = kActionCompatibility;
    wr16(a.request, 4, devHandle);
    a.request[6] = physDiskNum;
    a.data = input;
    a.dataSize = sizeof(input);
    a.direction = 1;
    uint32_t rval = RaidActionRequest(&a);
    if (rval != QX_SUCCESS) return rval;
    *word1 = rd32(a.reply, 20 + 4);
    *word2 = rd32(a.reply, 20 + 8);
    return QX_SUCCESS;
}

// Builds the record at r, which must have room for kPdInfoSize bytes. It first settles how the
// drive is used, then adds block size, INQUIRY data, link rate, sizes and state, and last the
// flags derived from them. Many drive queries may fail with a log line; an error return can leave
// a partly filled record.
uint32_t GetPDInfoFunc(uint32_t ctrlId, uint16_t deviceId, uint8_t* r) {
    Page disk(kPhysDiskPage0Size);
    std::unique_ptr<QX_PD_VOL_MEMBERSHIP_S> member(new (std::nothrow) QX_PD_VOL_MEMBERSHIP_S);
    if (disk.bytes == nullptr || !member) {
        QXDebugLog("GetPDInfoFunc: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    QXDebugLog("GetPDInfoFunc: Start GetPDInfoFunc for deviceid %d : 0x%x \n", deviceId, deviceId);
    // Fields that a later step skips or fails to obtain read as zero because of this.
    std::memset(r, 0, kPdInfoSize);
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, deviceId, &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    const bool itMode = IsCtrlIT(ctrlId);

    // Kind: 0 unconfigured, 1 of an active volume (or its spare), 2 of an inactive one.
    uint8_t kind = 0;
    bool diskPage = false, spare = false;
    uint8_t physDiskNum = kNotRaidMember;
    IsPdInVol(ctrlId, pd.targetId, member.get());
    const bool inVolume = member->ldTargetId != kNoHandle;
    if (inVolume) {
        // The membership lookup already brought the physical disk page, so a volume member needs
        // no second read.
        std::memcpy(disk.bytes, member->physDiskPage0, kPhysDiskPage0Size);
        diskPage = true;
        physDiskNum = disk.bytes[7];
        kind = member->activity == 2 ? 2 : 1;
    } else {
        uint16_t number = kNotRaidMember;
        // Sparing is checked after membership. The lookup gives the disk number that addresses the
        // spare's page; when that page cannot be read, kind stays 0 although spare is set.
        spare = IsPdHSP(ctrlId, deviceId, &number) == 1;
        if (spare) {
            physDiskNum = static_cast<uint8_t>(number);
            diskPage = ReadPage(ctrlId, kPageRaidPhysDisk, 0, 0, kByNumberForm | physDiskNum, &disk.bytes,
                                kPhysDiskPage0Size, nullptr, 88) == QX_SUCCESS;
            if (diskPage) kind = (rd32(disk.bytes, 84) & 0x04) != 0 ? 2 : 1;
        } else {
            diskPage = ReadPage(ctrlId, kPageRaidPhysDisk, 0, 0, kByHandleForm | pd.devHandle, &disk.bytes,
                                kPhysDiskPage0Size, nullptr, 88) == QX_SUCCESS;
        }
    }
    // Passed to the SCSI helpers below, which take it along with the device handle.
    const bool hidden = kind != 0;
    wr16(r, 0, deviceId);
    QXDebugLog("GetPdInfoFunc: Scsi dev type = %x", pd.scsiDevType);
    const bool isDisk = pd.scsiDevType == 0;
    uint32_t rval = QX_SUCCESS;
    if (!isDisk) {
        QXDebugLog("GetPdInfoFunc: This is not a hard disk. Getting various sizes does not make sense");
    } else if (!itMode && (ctrl->raidCapabilities & kIoc6FourKSectors) != 0) {
        QXDebugLog("GetPdInfoFunc: RAID Compatibility Action Entry!!!\n");
        uint32_t word1 = 0, word2 = 0;
        // Unlike the capacity query in the other branch, a failure here ends the call.
        rval = RaidCompatibilityCheck(ctrlId, pd.devHandle, physDiskNum, &word1, &word2);
        if (rval != QX_SUCCESS) {
            QXDebugLog("GetPdInfoFunc: RAID Compatibility Action Failed : 0x%x!!!\n", rval);
            return rval;
        }
        QXDebugLog("GetPdInfoFunc: RAID Compatibility Action Success!!!\n");
        // Bit 0x10 of the first word selects 4096-byte blocks: 0x10 or 0x11 gives 4096, 0x01 gives
        // 512.
        const uint16_t blockSize = (word1 & 0x10) != 0 ? 4096 : 512;
        QXDebugLog(
            blockSize == 4096 ? "GetPdInfoFunc: PD is 4K Supported, %d\n" : "GetPdInfoFunc: PD is 512 Supported, %x\n",
            word1);
        wr16(r, 404, blockSize);
    } else {
        uint64_t lastLba = 0;
        uint32_t blockLength = 0;
        rval = FireReadCapacity(ctrlId, pd.devHandle, hidden, &lastLba, &blockLength);
        if (rval != QX_SUCCESS) QXDebugLog("GetPdInfoFunc: GetBlockSizeUsingReadCapacity Failed !!!%d ", rval);
        // The block length is the low 16 bits of the returned length, as the record holds it.
        wr16(r, 404, static_cast<uint16_t>(blockLength));
        QXDebugLog("GetPdInfoFunc: PD blocklength is ,  %x\n", blockLength);
    }

    uint16_t state = 0;
    if (kind == 1 && diskPage) {
        QXDebugLog("GetPDInfoFunc: deviceId = %d, pRaidPhysPage0->PhysDiskState = 0x%X\n", deviceId, disk.bytes[80]);
        // A spare in disk state 3 or 7 is reported as 0x02, where a volume member in the same
        // state gets 0x18. Drives of kind 0 or 2 skip this and keep state 0 for now.
        state = spare && (disk.bytes[80] == 3 || disk.bytes[80] == 7)
                    ? 0x02
                    : PhysDiskStateToFwState(disk.bytes[80], disk.bytes[81]);
    }
    // The standard INQUIRY data fills bytes 4 to 99 and VPD page 0x83 follows directly from 100 to
    // 163. Either may fail without ending the call.
    rval = FireSCSIInquiry(ctrlId, pd.devHandle, hidden, 0, 96, r + 4);
    if (rval != QX_SUCCESS)
        QXDebugLog("GetPDInfoFunc: FireSCSIInquiry failed!! pageCode 0, deviceId %d, rval %x\n", deviceId, rval);
    rval = FireSCSIInquiry(ctrlId, pd.devHandle, hidden, 0x83, 64, r + 100);
    if (rval != QX_SUCCESS)
        QXDebugLog("GetPDInfoFunc: FireSCSIInquiry failed!! pageCode 0x%x, deviceId %d, rval %x\n", 0x83, deviceId,
                   rval);
    if (inVolume) r[292] = member->badBlockTableFull != 0 ? 1 : 0;
    if (diskPage && (rd32(disk.bytes, 84) & 0x40) != 0) r[371] = 1;

    Page dev(56);
    if (dev.bytes == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
    // This page is required: the link rate, the interface type and the spare check below all draw
    // on it.
    rval = ReadPage(ctrlId, kPageExtended, kExtSasDevice, 0, kByHandleForm | pd.devHandle, &dev.bytes, 56, nullptr, 56);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetPDInfoFunc: GetSASDevicePage0 failed, devSel.TargetID: %d, rval %x\n", pd.targetId, rval);
        return rval;
    }
    // Selects where the link rate comes from: the controller's phy page, with the rate in the low
    // nibble of byte 28, or the parent expander's page 1, with it in the high nibble of byte 31.
    // If neither can be read, byte 187 stays 0.
    if (rd16(dev.bytes, 10) == 1) {
        Page phy(32);
        if (phy.bytes != nullptr &&
            ReadPage(ctrlId, kPageExtended, kExtSasPhy, 0, dev.bytes[22], &phy.bytes, 32, nullptr, 29) == QX_SUCCESS)
            r[187] = linkRate(phy.bytes[28] & 0x0F);
        else
            QXDebugLog("GetPDInfoFunc: GetSASPhyPage0 failed, rval %x\n", rval);
    } else {
        Page expander(44);
        // The address combines the phy number with the expander's handle: phy 5 on handle 0x0A
        // gives 0x1005000A.
        uint32_t address = 0x10000000u | (static_cast<uint32_t>(dev.bytes[22]) << 16) | rd16(dev.bytes, 20);
        if (expander.bytes != nullptr && ReadPage(ctrlId, kPageExtended, kExtSasExpander, 1, address, &expander.bytes,
                                                  44, nullptr, 32) == QX_SUCCESS) {
            // The rate is taken only if the expander's phy is attached to this very drive; on a
            // mismatch it stays 0.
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
    // The low five bits of the first INQUIRY byte are the device type. Type 0x14, a host-managed
    // zoned drive, is recorded as 0 like an ordinary disk.
    r[165] = (r[4] & 0x1F) == 0x14 ? 0 : (r[4] & 0x1F);
    rval = GetConnectedPortBitmap(ctrlId, deviceId, &r[166]);
    if (rval != QX_SUCCESS) QXDebugLog("GetPDInfoFunc: GetConnectedPortBitmap failed, rval %x\n", rval);

    const uint32_t info = rd32(dev.bytes, 28);
    uint8_t intf = 0;
    // The SSP test comes second so that it wins when both kinds of bits are set. The code goes
    // into the high nibble of byte 189 and unshifted into 401: 2 is stored as 0x20 and 2.
    if ((info & (kSataDevice | kStpTarget)) != 0) intf = 3;
    if ((info & kSspTarget) != 0) intf = 2;
    r[189] = static_cast<uint8_t>(intf << 4);
    r[401] = intf;
    if (isDisk) {
        // Byte 188 collects the use of the drive: 0x02 volume member, 0x04 spare, 0x10 inactive
        // configuration. A member of an inactive volume has 0x12, and the tests further down rely
        // on these bits.
        if (kind != 0 && !spare) r[188] |= 0x02;
        if (spare) r[188] |= 0x04;
        if (kind == 2) r[188] |= 0x10;
        uint64_t raw = 0, nonCoerced = 0, coerced = 0;
        // An IT controller keeps no coerced sizes for the drive, so the READ CAPACITY result
        // stands for all three.
        if (itMode) {
            rval = FireReadCapacity(ctrlId, pd.devHandle, false, &raw, nullptr);
            if (rval != QX_SUCCESS)
                QXDebugLog(
                    "GetPdInfoFunc: FireReadCapacity : Failed to read capacity of drive, rawSize = %d, rval = %d\n", 0,
                    rval);
            nonCoerced = coerced = raw;
        } else {
            // The number has to match the kind passed beside it: a physical disk number for a
            // configured drive, the device handle for others.
            rval = GetCoercedSize(ctrlId, kind != 0 ? physDiskNum : pd.devHandle, kind, &coerced, &nonCoerced, &raw);
            if (rval != QX_SUCCESS)
                QXDebugLog("GetPdInfoFunc: GetSize : Failed to get size, rawSize = %d, rval = %d\n", 0, rval);
        }
        // A disk without a known size gets state 0x01, whatever its page said. This must precede
        // the progress query and the store into byte 184, which both use the final state.
        if (raw == 0) state = 0x01;
        wr64(r, 232, raw);
        wr64(r, 240, nonCoerced);
        wr64(r, 248, coerced);
    }
    r[192] = pd.numPaths;
    r[193] = pd.pathBitmap & 0x0F;
    wr64(r, 200, pd.sasAddr[0]);
    wr64(r, 208, pd.sasAddr[1]);
    r[421] = r[187];
    if (!itMode && state != 0x11) FillPdProgressInfo(ctrlId, deviceId, r + 260, nullptr);
    QXDebugLog("GetPDInfoFunc: QX_PD_State = 0x%X\n", state);
    wr16(r, 184, state);
    // The flag bytes 360 to 363 start from zero here; the steps below set single bits in them.
    std::memset(r + 360, 0, 4);

    Page volume(kVolPage0Size);
    if (volume.bytes == nullptr) {
        QXDebugLog("GetPdInfoFunc: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint16_t volumeHandle = 0;
    // The handle lookup has to succeed before the page is read, and volumeRead guards each later
    // use of the page.
    const bool volumeRead = LdTargetIdToHandle(ctrlId, pd.ldTargetId, &volumeHandle) == QX_SUCCESS &&
                            ReadVolumePage0(ctrlId, volumeHandle, &volume.bytes) == QX_SUCCESS;
    if (volumeRead) {
        const uint32_t flags = rd32(volume.bytes, 8);
        // Set when the volume state is neither 4 nor 5, or when either of the flags 0x02 and 0x04
        // is present.
        if ((volume.bytes[6] != 4 && volume.bytes[6] != 5) || (flags & 0x06) != 0) r[362] |= 0x01;
    }
    if (itMode) {
        r[361] |= 0x20;
    } else if (isDisk && (r[188] & 0x10) != 0) {
        if (volumeRead && (volume.bytes[39] & 0x05) != 0) {
            QXDebugLog(
                "GetPdInfoFunc: Drive with deviceId %d and targetId %d has volume with targetId %d that is not "
                "importable since it has invalid metadata: VolumeStatusFlags: %d",
                deviceId, pd.targetId, pd.ldTargetId, volume.bytes[39]);
            r[361] |= 0x20;
        }
        // Disks of an inactive configuration leave here with success, so their record has no media
        // type, spare flags, protection information, block exponent or enclosure position.
        return QX_SUCCESS;
    } else {
        // Bit 0x02 is set just for a drive found in a volume, so the member fields are valid in
        // this test.
        if ((r[188] & 0x02) != 0 && state == 0x10 && member->volumeState == 4) {
            r[361] |= 0x02;
            r[360] |= 0x01;
        }
        if (inVolume && member->volumeType != 0 && member->volumeState == 5) r[360] |= 0x02;
    }
    if (pd.enclMgmtType != 0 && (pd.enclDeviceId != kNoHandle || pd.enclMgmtType == 2)) r[361] |= 0x08;
    if (isDisk) {
        r[370] = mediaType(ctrlId, pd.devHandle, hidden);
    }
    // The check receives the record itself, so it has to run after the fields above are filled.
    if (!itMode && kind == 0 && IsSpareAllowed(ctrlId, r, info)) r[360] |= 0x20;
    if (!itMode && spare) r[360] |= 0x40;
    // Controller refusals have already been turned into success there; an error at this point
    // means that memory ran out.
    rval = protectionInformation(ctrlId, pd.devHandle, physDiskNum, r);
    if (rval != QX_SUCCESS) return rval;
    if (isDisk) {
        uint8_t exponent = 0;
        rval = emulatedBlockExponent(ctrlId, pd.devHandle, hidden, &exponent);
        if (rval != QX_SUCCESS)
            QXDebugLog("GetPdInfoFunc: GetEmulatedBlockSizeUsingReadCap16 Failed !!!%d ", rval);
        else
            QXDebugLog("GetPdInfoFunc: Emulated Block size is ,  %x \n", exponent);
        r[403] = exponent;
    }
    // Comes last: it may wait five seconds, and no other field depends on it.
    rval = enclosurePosition(ctrlId, pd.enclIndex, r);
    if (rval != QX_SUCCESS) return rval;
    QXDebugLog("GetPDInfoFunc: End GetPDInfoFunc");
    return QX_SUCCESS;
}

// Same list as GetPDListIR, with buffer and size in the opposite order.
uint32_t GetPDListForCtrl(uint32_t ctrlId, uint32_t size, uint8_t* list) { return GetPDListIR(ctrlId, list, size); }

// The device id is the 16-bit value at the start of the command parameters. The packet's data size
// is not consulted, so the buffer must hold a whole record of kPdInfoSize bytes.
uint32_t GetPDInfo(QxLibCmdParam* packet) {
    uint8_t* record = static_cast<uint8_t*>(packetData(packet));
    return GetPDInfoFunc(packet->ctrlId, rd16(packet->cmdParam_1b, 0), record);
}

}  // namespace qxir3

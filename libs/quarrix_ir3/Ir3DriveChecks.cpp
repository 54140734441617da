// Drive operations through RAID actions on the volumes that hold the drive.
#include "libs/quarrix_ir3/Ir3DriveChecks.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Discovery.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3RaidConfig.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "qxcore/QxPages.h"

namespace qxir3 {

namespace {

// Changes, queries and locates single drives by turning a device id into the physical disk number,
// volume handle or enclosure slot the controller wants. Offline and online go through changeState,
// which sends one RAID action per volume; a rebuild is those two in sequence. Locating reads a
// slot's status, changes one bit and writes it back with FireSEPRequest, and the volume versions
// repeat that for the members. Most lookups rest on the device cache, so an operation that changes
// a drive's role has to refresh it.
const uint8_t kActionIndicator = 0x01, kActionOffline = 0x0A, kActionOnline = 0x0B;
const uint32_t kPdListSize = 6152;
const uint8_t kFunctionSep = 0x18;
const uint8_t kSepWriteStatus = 0, kSepReadStatus = 1;
const uint32_t kSepSize = 32;

// Offline or online in every volume holding the drive; the first refusal is the answer, and the
// remaining volumes are still asked.
uint32_t changeState(uint32_t ctrlId, uint16_t deviceId, uint8_t code, const char* name) {
    std::vector<uint8_t> lds(kArraysOfPdSize, 0);
    uint32_t rval = GetLDofPD(ctrlId, deviceId, lds.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("%s: GetLDofPD Failed with rval = %d\n", name, rval);
        return rval;
    }
    // The buffer starts with a 32-bit volume count, followed from offset 4 by one target id byte
    // per volume.
    const uint32_t count = rd32(lds.data(), 0);
    QX_IR_PD_INFO_S pd;
    // A drive in no volume and a device id the cache does not know get the same answer.
    if (count == 0 || !GetPdByDeviceId(ctrlId, deviceId, &pd)) {
        QXDebugLog("%s: PD not in any LD\n", name);
        return QX_ERR_PD_NOT_IN_LD;
    }
    uint32_t first = QX_SUCCESS;
    for (uint32_t i = 0; i < count && i < kMaxLds; ++i) {
        const uint8_t target = lds[4 + i];
        uint16_t handle = 0;
        rval = LdTargetIdToHandle(ctrlId, target, &handle);
        // A volume whose handle cannot be found ends the loop, unlike a refused action. An earlier
        // refusal still takes precedence as the answer.
        if (rval != QX_SUCCESS) return first != QX_SUCCESS ? first : rval;
        rval = SendRaidAction(ctrlId, code, handle, pd.physDiskNum, 0);
        if (rval != QX_SUCCESS) {
            QXDebugLog("%s: RaidActionRequest failed on LD Target Id %d with rval %d", name, target, rval);
            if (first == QX_SUCCESS) first = rval;
        }
    }
    return first;
}

}  // namespace

uint32_t GetUnconfigPds(uint32_t ctrlId, uint8_t* list) {
    if (list == nullptr) {
        QXDebugLog("GetUnconfigPds: NULL data passed.");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    // Cleared before the drive list is asked for, so a failure there leaves a list with count 0.
    std::memset(list, 0, kUnconfigListSize);
    std::vector<uint8_t> pds(kPdListSize, 0);
    uint32_t rval = GetPDListIR(ctrlId, pds.data(), kPdListSize);
    if (rval != QX_SUCCESS) return rval;
    const uint32_t n = rd32(pds.data(), 4);
    std::vector<uint8_t> record(kPdInfoSize, 0);
    uint32_t count = 0, first = QX_SUCCESS;
    // The count comes from the reply, so the second test makes sure that a whole entry lies within
    // the 6152 bytes before it is read.
    for (uint32_t i = 0; i < n && 8 + kPdListEntry * (i + 1) <= kPdListSize; ++i) {
        const uint8_t* e = pds.data() + 8 + kPdListEntry * i;
        // Entries with a nonzero byte 6 are passed over without reading their record.
        if (e[6] != 0) continue;
        const uint16_t id = rd16(e, 0);
        rval = GetPDInfoFunc(ctrlId, id, record.data());
        if (rval != QX_SUCCESS) {
            // A drive whose record cannot be read is skipped and the rest are still listed. The
            // caller can therefore get an error together with a valid but shorter list.
            if (first == QX_SUCCESS) first = rval;
            continue;
        }
        // A zero word at 184 of the record qualifies the drive. Ids are packed after the count:
        // the third one, with count at 2, lands at offset 8, and a 256th would end exactly at 516,
        // the size of the list.
        if (rd16(record.data(), 184) == 0 && count < kMaxPds) wr16(list, 4 + 2 * count++, id);
    }
    wr32(list, 0, count);
    return first;
}

uint32_t GetUnconfigPdsCmd(QxLibCmdParam* packet) {
    uint8_t* reply = static_cast<uint8_t*>(packetData(packet));
    // Zeroed first so that the early returns leave an empty answer. The pointer is used unchecked,
    // so the packet must bring a buffer of at least four bytes.
    wr32(reply, 0, 0);
    const uint32_t ctrlId = packet->ctrlId;
    if (GetCtrl(ctrlId) == nullptr) return QX_ERR_INVALID_CTRL;
    // An IT-mode controller gets success with both bits clear.
    if (IsCtrlIT(ctrlId)) return QX_SUCCESS;
    std::vector<uint8_t> lds(kLdListSize, 0);
    uint32_t rval = GetLDListFunc(ctrlId, lds.data());
    if (rval != QX_SUCCESS) return rval;
    const uint32_t volumes = rd32(lds.data(), 0);
    uint32_t word = volumes != 0 ? 0x2 : 0;
    std::vector<uint8_t> list(kUnconfigListSize, 0);
    // A failure here does not stop the answer: the word is still worked out from the drives that
    // were listed, and the status is returned beside it.
    rval = GetUnconfigPds(ctrlId, list.data());
    RaidPage ioc6(60);
    // Stays 0 when page 6 cannot be had, and then bit 0 cannot be set, since no unsigned volume
    // count is below 0.
    uint8_t maxVolumes = 0;
    if (ioc6.ok() && GetIOCPage6(ctrlId, ioc6.slot()) == QX_SUCCESS) maxVolumes = ioc6.get()[22];
    // Bit 0 needs room for one more volume and at least two unconfigured drives. With 1 volume, a
    // maximum of 2 and three free drives the word is 0x3; with 2 volumes it stays 0x2.
    if (volumes < maxVolumes && rd32(list.data(), 0) > 1) word |= 0x1;
    wr32(reply, 0, word);
    return rval;
}

uint32_t MakePDOffline(uint32_t ctrlId, uint16_t deviceId) {
    return changeState(ctrlId, deviceId, kActionOffline, "MakePDOffline");
}

uint32_t MakePDOnline(uint32_t ctrlId, uint16_t deviceId) {
    return changeState(ctrlId, deviceId, kActionOnline, "MakePDOnline");
}

uint32_t MakePdOfflineCmd(QxLibCmdParam* packet) { return MakePDOffline(packet->ctrlId, rd16(packet->cmdParam_1b, 0)); }

// Takes the drive offline and then online in its volumes. A failed offline step is logged and the
// online step is sent regardless, so the returned status is that of the online step alone.
uint32_t StartRebuild(QxLibCmdParam* packet) {
    const uint16_t deviceId = rd16(packet->cmdParam_1b, 0);
    uint32_t rval = MakePDOffline(packet->ctrlId, deviceId);
    if (rval != QX_SUCCESS) QXDebugLog("StartRebuild: MakePDOffline Failed with rval = %d", rval);
    rval = MakePDOnline(packet->ctrlId, deviceId);
    if (rval != QX_SUCCESS) QXDebugLog("StartRebuild: MakePDOnline Failed with rval = %d", rval);
    return rval;
}

uint32_t DeleteHotSpareFunc(uint32_t ctrlId, uint16_t deviceId) {
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, deviceId, &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    uint32_t rval = DeleteHotSpare(ctrlId, pd.physDiskNum);
    if (rval != QX_SUCCESS) return rval;
    // The cached drive data predates the removal, so it is refreshed before later lookups use it.
    // A refused removal leaves the cache alone.
    UpdateCtrlCache(ctrlId);
    return QX_SUCCESS;
}

uint32_t DeleteHotSpareCmd(QxLibCmdParam* packet) {
    return DeleteHotSpareFunc(packet->ctrlId, rd16(packet->cmdParam_1b, 0));
}

// Walks from the drive to its volume, checks that the drive is out of sync and that a rebuild
// runs, then asks the volume for its progress. Every path that finds no running rebuild leaves the
// progress bytes as they were, so the caller must prepare them.
uint32_t FillPdProgressInfo(uint32_t ctrlId, uint16_t deviceId, uint8_t* progress, uint8_t* notRebuilding) {
    if (notRebuilding != nullptr) *notRebuilding = 0;
    std::vector<uint8_t> lds(kArraysOfPdSize, 0);
    uint32_t rval = GetLDofPD(ctrlId, deviceId, lds.data());
    if (rval != QX_SUCCESS || rd32(lds.data(), 0) == 0) return rval;
    // Only the first volume listed is looked at, even when the drive belongs to several.
    const uint8_t target = lds[4];
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, deviceId, &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    uint8_t outOfSync = 0, rebuilding = 0;
    rval = IsPdOutOfSync(ctrlId, target, pd.targetId, &outOfSync);
    if (rval != QX_SUCCESS || outOfSync == 0) return rval;
    rval = IsLdRebuildActive(ctrlId, target, &rebuilding);
    if (rval != QX_SUCCESS) return rval;
    if (rebuilding == 0) {
        // Out of sync without a running rebuild still counts as success; this flag is the sole
        // sign of it, and GetPdProgress does not ask for it.
        if (notRebuilding != nullptr) *notRebuilding = 1;
        return QX_SUCCESS;
    }
    uint16_t handle = 0;
    rval = LdTargetIdToHandle(ctrlId, target, &handle);
    if (rval != QX_SUCCESS) return rval;
    QX_RAID_ACTION_S a;
    rval = SendRaidAction(ctrlId, kActionIndicator, handle, 0, 0, &a);
    if (rval != QX_SUCCESS) return rval;
    const uint8_t* d = a.reply + 20;
    const uint64_t total = rd64(d, 0), remaining = rd64(d, 8);
    const uint32_t flags = rd32(d, 16), elapsed = rd32(d, 20);
    wr32(progress, 0, rd32(progress, 0) | 1u);
    // Both guards matter: a zero total would divide by zero, and remaining above total would wrap
    // the unsigned subtraction to a huge value. For total 1000 and remaining 750 the part is 0.25,
    // stored as 16383 of 65535.
    const double part = total == 0 || remaining > total ? 0.0 : static_cast<double>(total - remaining) / total;
    wr16(progress, 4, static_cast<uint16_t>(part * 0xFFFF));
    // The elapsed time counts only when the top flag bit is set, and is capped to fit 16 bits:
    // 70000 is stored as 65535.
    wr16(progress, 6, (flags & 0x80000000u) != 0 ? (elapsed > 0xFFFF ? 0xFFFF : elapsed) : 0);
    return QX_SUCCESS;
}

uint32_t GetPdProgress(QxLibCmdParam* packet) {
    return FillPdProgressInfo(packet->ctrlId, rd16(packet->cmdParam_1b, 0), static_cast<uint8_t*>(packetData(packet)),
                              nullptr);
}

// The request buffer serves for input and output: the fixed header bytes are set here, the action,
// slot and enclosure fields must come from the caller, and offset 12 is replaced on success.
uint32_t FireSEPRequest(uint32_t ctrlId, uint8_t* request) {
    std::unique_ptr<uint8_t[]> reply(new (std::nothrow) uint8_t[kSepSize]());
    std::unique_ptr<uint8_t[]> sense(new (std::nothrow) uint8_t[256]());
    if (!reply || !sense) {
        QXDebugLog("FireSEPRequest: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    request[2] = 0;
    request[3] = kFunctionSep;
    request[8] = request[9] = 0;
    QX_MPI_IOCTL_S io;
    std::memset(&io, 0, sizeof(io));
    io.ctrlId = ctrlId;
    io.pMessageFrame = request;
    io.messageFrameSize = kSepSize;
    io.pReplyFrame = reply.get();
    io.replyFrameSize = kSepSize;
    io.pSenseData = sense.get();
    io.senseDataSize = 256;
    uint32_t rval = SendMpiIoctl(&io);
    if (rval != QX_SUCCESS) {
        QXDebugLog("FireSEPRequest: SendMpiIoctl returned rval = %d", rval);
        return rval;
    }
    // The top bit of the MPI status only says that log information is available, so it is masked
    // off: 0x8000 counts as success.
    const uint32_t masked = rd16(reply.get(), 14) & 0x7FFF;
    if (masked != 0) {
        QXDebugLog("FireSEPRequest: SendMpiIoctl returned maskedIOCStatus = %d", masked);
        return QX_IOC_STATUS_BASE + masked;
    }
    // Not reached on failure, so the caller's status word then keeps its old value.
    wr32(request, 12, rd32(reply.get(), 20));
    return QX_SUCCESS;
}

uint32_t GetSlotStatus(uint32_t ctrlId, uint8_t physDiskNum) {
    RaidPage disk(kPhysDiskPage0Size);
    if (!disk.ok()) {
        QXDebugLog("GetSlotStatus: Memory alloc failed\n");
        // Running out of memory and a failed page read both give 0, which is also the value for a
        // disk that sets no bits.
        return 0;
    }
    uint32_t status = 0;
    if (ReadPhysDiskPage0(ctrlId, physDiskNum, disk.slot()) == QX_SUCCESS) {
        const uint8_t* p = disk.get();
        if (p[10] != 0)
            status = 0x100;
        else if ((rd32(p, 84) & 1) != 0)
            status = 0x4;
        if (p[80] == 3 || p[80] == 7) status |= 0x1;
        // Some cases replace the bits gathered so far and others add to them. With a nonzero byte
        // 10, state 4 gives 0x101, while state 3 leaves just 0x02.
        switch (p[81]) {
            case 1:
                status = 0x80;
                break;
            case 3:
            case 6:
                status = 0x02;
                break;
            case 4:
                status |= 0x1;
                break;
            case 5:
            case 255:
                status |= 0x80;
                break;
            default:
                break;
        }
    }
    QXDebugLog("GetSlotStatus: physDiskNum = %d, slotStatus = 0x%x", physDiskNum, status);
    return status;
}

uint32_t LocatePD(uint32_t ctrlId, uint16_t deviceId, uint8_t stopLocate) {
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, deviceId, &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    // A drive without an enclosure device can still be located when its management type is 2,
    // because that type is addressed by its own handle below.
    if (pd.enclDeviceId == kNoHandle && pd.enclMgmtType != 2) {
        QXDebugLog("LocatePD: Device Not Within Enclosure\n");
        return QX_ERR_NOT_IN_ENCLOSURE;
    }
    if (pd.enclMgmtType == 0) {
        QXDebugLog("LocatePD: Device within Enclosure, but Enclosure management type is UNKNOWN, can not locate\n");
        return QX_ERR_NOT_IN_ENCLOSURE;
    }
    uint8_t request[kSepSize] = {0};
    request[4] = kSepReadStatus;
    request[5] = 1;
    wr16(request, 28, pd.slotNumber);
    // The enclosure field takes a different identifier for management type 2; the slot number is
    // used the same way for both.
    wr16(request, 30, pd.enclMgmtType == 2 ? pd.mgmtType2EnclHandle : pd.enclIndex);
    // The read is asked once more when it fails; failing again, the locate fails with its status
    // and writes nothing: a status the enclosure did not give (one made up from the drive's
    // physical disk page) would overwrite the slot's other bits.
    uint32_t rval =
        qxcore::AskOnceMore([&] { return FireSEPRequest(ctrlId, request); }, qxcore::RequestAskedAgain, [] {});
    if (rval != QX_SUCCESS) {
        QXDebugLog("LocatePD: Read FireSEPRequest Failed rval = 0x%x\n", rval);
        return rval;
    }
    uint32_t status = rd32(request, 12);
    QXDebugLog("LocatePD: Read FireSEPRequest Success slotStatus = 0x%x\n", status);
    // Only the identify bit changes. A slot reading 0x1 is written back as 0x00020001 to start,
    // and 0x00020001 as 0x1 to stop.
    status = stopLocate != 0 ? status & ~kSlotIdentify : status | kSlotIdentify;
    QXDebugLog("LocatePD: stopLocate = %d, sepReq.SlotStatus = 0x%x\n", stopLocate, status);
    // The same buffer is sent again as a write, so slot and enclosure are certain to match those
    // of the read. The write gets no second attempt.
    request[4] = kSepWriteStatus;
    wr32(request, 12, status);
    rval = FireSEPRequest(ctrlId, request);
    if (rval == QX_SUCCESS)
        QXDebugLog("LocatePD: FireSEPRequest Success\n");
    else
        QXDebugLog("LocatePD: FireSEPRequest Failed rval = 0x%x\n", rval);
    return rval;
}

// Locates or stops locating every member of the LD; the first failure is the answer.
uint32_t locateMembers(uint32_t ctrlId, uint8_t ldTargetId, uint8_t stopLocate, const char* name) {
    std::vector<uint8_t> members(kPdInLdSize, 0);
    uint32_t rval = GetPDInLDFunc(ctrlId, ldTargetId, members.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("%s: GetPDInLDFunc failed with rval = %d", name, rval);
        return rval;
    }
    uint32_t sent = 0, first = QX_SUCCESS;
    // Caps the reply's count at kMaxPds before it is used to index the member ids.
    const uint32_t n = rd32(members.data(), 0) < kMaxPds ? rd32(members.data(), 0) : kMaxPds;
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t id = rd16(members.data(), 4 + 2 * i);
        if (id == kNoHandle) {
            QXDebugLog("%s: PD not in Volume", name);
            continue;
        }
        // Counts attempts, not successes: if all members fail, the answer is the first failure and
        // not the empty-volume error.
        ++sent;
        rval = LocatePD(ctrlId, id, stopLocate);
        if (rval != QX_SUCCESS) {
            QXDebugLog("%s: Locate failed on PD Device Id %d with rval %d", name, id, rval);
            if (first == QX_SUCCESS) first = rval;
        }
    }
    // Reached with 0 when the list is empty or every member id is kNoHandle.
    if (sent == 0) {
        QXDebugLog("%s: Locate LD failed. No Pds in volume ", name);
        return QX_ERR_PD_NOT_IN_LD;
    }
    return first;
}

uint32_t StartLocateLD(uint32_t ctrlId, uint8_t ldTargetId) {
    return locateMembers(ctrlId, ldTargetId, 0, "StartLocateLD");
}

uint32_t StopLocateLD(uint32_t ctrlId, uint8_t ldTargetId) {
    return locateMembers(ctrlId, ldTargetId, 1, "StopLocateLD");
}

uint32_t StartLocatePd(QxLibCmdParam* packet) { return LocatePD(packet->ctrlId, rd16(packet->cmdParam_1b, 0), 0); }

uint32_t StopLocatePd(QxLibCmdParam* packet) { return LocatePD(packet->ctrlId, rd16(packet->cmdParam_1b, 0), 1); }

// The volume's target id is the single byte at 2 of the parameters, whereas the drive commands
// read a 16-bit device id at 0.
uint32_t StartLocateLd(QxLibCmdParam* packet) { return StartLocateLD(packet->ctrlId, packet->cmdParam_1b[2]); }

uint32_t StopLocateLd(QxLibCmdParam* packet) { return StopLocateLD(packet->ctrlId, packet->cmdParam_1b[2]); }

}  // namespace qxir3

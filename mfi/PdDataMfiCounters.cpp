// Drive error counters, performance-monitoring data, the partition scan and the drive's place
// in the configuration (drive group, span and arm; its VD; the groups it is a dedicated spare for).
#include <algorithm>
#include <cstring>
#include <memory>

#include "access/Controller.h"
#include "access/SMPMfiDpParams.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"
#include "mfi/DrivePlaceWalk.h"
#include "mfi/MfiData.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"
#include "mfi/PdPartitions.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementId.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

// Room for a 4-byte head and 256 two-byte counters: 4 + 256 * 2 = 516.
const uint32_t kErrorStatsSize = 516;

// Stores the low byte first whatever the host's byte order, and works at an odd offset: 0x1234
// becomes 0x34, 0x12.
void putU16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// Reads the little-endian counter at `index`, past the 4-byte head: index 3 sits in bytes 10 and
// 11. The mask keeps the highest read at byte 515, the last of the reply, whatever index is
// passed.
uint16_t counterAt(const uint8_t* reply, uint32_t index) {
    const uint8_t* p = reply + 4 + 2 * (index & 0xFF);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

// ---- controller error statistics ----

int32_t PdDataMfi::getErrorCounters(uint32_t* driveCount, uint32_t* slotCount) {
    // The record has to be at hand first, because the commands below take their addressing from
    // `info`.
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    // The reply holds 256 counters, indexed by device id.
    if (info->deviceId > 0xFF) return -1;
    uint8_t reply[kErrorStatsSize] = {};
    // Byte 0 is 0 to read, where resetErrorCounters puts 1. Byte 1 chooses the addressing: 1 for
    // the device id, 2 for slot and enclosure.
    uint8_t mbox[12] = {0, 1};
    putU16(mbox + 2, info->deviceId);
    status = send(VX_DCMD_PD_ERROR_STATS, mbox, reply, sizeof(reply));
    if (status != 0) return status;
    // Stored before the second command runs, so a caller can get an error status with the drive
    // count already written. Either output may be null.
    if (driveCount != nullptr) *driveCount = counterAt(reply, info->deviceId);
    // The buffer serves both queries; clearing it keeps drive counters from being taken for slot
    // counters if the second reply comes back short.
    std::memset(reply, 0, sizeof(reply));
    uint8_t slotBox[12] = {0, 2};
    putU16(slotBox + 2, info->slotNumber);
    putU16(slotBox + 4, info->enclDeviceId);
    status = send(VX_DCMD_PD_ERROR_STATS, slotBox, reply, sizeof(reply));
    if (status != 0) return status;
    if (slotCount != nullptr) *slotCount = counterAt(reply, info->slotNumber);
    return 0;
}

// Type 1 resets the counter kept by device id, type 2 the one kept by slot and enclosure. These
// are the same selectors and mailbox offsets that getErrorCounters reads with.
int32_t PdDataMfi::resetErrorCounters(uint8_t type) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    uint8_t mbox[12] = {1, type};
    if (type == 1) {
        putU16(mbox + 2, info->deviceId);
    } else if (type == 2) {
        putU16(mbox + 2, info->slotNumber);
        putU16(mbox + 4, info->enclDeviceId);
    } else {
        // With another type no command is sent and the call still reports success.
        return 0;
    }
    // A reset carries everything in the mailbox, so there is no data buffer.
    return send(VX_DCMD_PD_ERROR_STATS, mbox, nullptr, 0);
}

// Goes to the controller directly instead of through send(), because the request is addressed by
// SAS address and phy, not by a mailbox. `response` must have room for 1032 bytes.
int32_t PdDataMfi::getPhyEnclErrorCounters(uint64_t sasAddress, uint8_t phy, uint8_t* response, uint8_t portNumberValid,
                                           uint8_t portNumber) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getPhyEnclErrorCounters) ", info->deviceId);
    Controller* controller = getController();
    if (controller == nullptr || response == nullptr) return -1;
    uint8_t request[12] = {0x40, 0x11};
    request[9] = phy;
    std::memset(response, 0, 1032);
    // The request's first two bytes, 0x40 and 0x11, are passed again as separate arguments and
    // must stay in step with the array. Only a portNumberValid of exactly 1 marks the port number
    // as valid.
    SMPMfiDpParams params(7, sasAddress, 3, request, response, sizeof(request), 1032, 0x11, 0x40, 0, 0, 0, portNumber,
                          portNumberValid == 1 ? 1 : 0);
    return controller->execute(params);
}

// ---- DPM ----

int32_t PdDataMfi::getDpmHistDataSum(uint8_t* out) {
    debugLog(3, "Entering PdDataMfi::getDpmHistDataSum");
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    if (out == nullptr) return -1;
    // `out` must hold 800 bytes. It is the command's own buffer, so after a failure its former
    // content is gone.
    std::memset(out, 0, 800);
    uint8_t mbox[12] = {};
    putU16(mbox, info->deviceId);
    putU16(mbox + 2, info->seqNum);
    // The three DPM reads share one mailbox layout: device id in bytes 0-1, sequence number in 2-3
    // and the kind of data in byte 4, which is 3 here, 2 in getDpmDataLCT and the caller's choice
    // in getDpmDataSum.
    mbox[4] = 3;
    mbox[8] = 1;
    status = send(VX_DCMD_DPM_GET_DATA, mbox, out, 800);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getDpmHistDataSum) DCMD=VX_DCMD_DPM_GET_DATA retcode=%d", info->deviceId,
             status);
    return status;
}

int32_t PdDataMfi::getDpmDataSum(uint8_t dataType, uint8_t* out, uint8_t) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    if (out == nullptr) return -1;
    // The reply lands in a scratch buffer and is copied only on success, so unlike the other two
    // DPM reads a failure leaves `out` untouched. On success 256 bytes are written.
    uint8_t scratch[256] = {};
    uint8_t mbox[12] = {};
    putU16(mbox, info->deviceId);
    putU16(mbox + 2, info->seqNum);
    mbox[4] = dataType;
    mbox[8] = 1;
    status = send(VX_DCMD_DPM_GET_DATA, mbox, scratch, sizeof(scratch));
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getDpmDataSum) DCMD=VX_DCMD_DPM_GET_DATA retcode=%d", info->deviceId,
             status);
    if (status == 0) std::memcpy(out, scratch, sizeof(scratch));
    return status;
}

int32_t PdDataMfi::getDpmDataLCT(uint8_t* out, uint16_t count) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    // Each entry takes 76 bytes, so a count of 10 needs 760. The widening comes first, and even
    // 65535 entries (4980660 bytes) fit in 32 bits.
    uint32_t length = static_cast<uint32_t>(count) * 76;
    // A count of 0 makes a null `out` acceptable; the command is then still sent, with a length of
    // 0.
    if (out == nullptr && length != 0) return -1;
    if (length != 0) std::memset(out, 0, length);
    uint8_t mbox[12] = {};
    putU16(mbox, info->deviceId);
    putU16(mbox + 2, info->seqNum);
    mbox[4] = 2;
    mbox[8] = 1;
    status = send(VX_DCMD_DPM_GET_DATA, mbox, out, length);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getDpmDataLCT) DCMD=VX_DCMD_DPM_GET_DATA cmdCount = %d retcode=%d",
             info->deviceId, count, status);
    return status;
}

// ---- partitions ----

int32_t PdDataMfi::scanPdPartitions(uint8_t* found) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::scanPdPartitions) ", logId());
    *found = 0;
    uint16_t blockSize = 512;
    uint64_t coerced = 0;
    int32_t status = getBlockSize(&blockSize);
    if (status == 0) status = getCoercedSize(&coerced);
    if (status != 0) return status;
    // scanPartitions answers only yes or no, so the reader records a failed read here. A later
    // good read does not clear it, and with several failures the last one stays.
    int32_t readStatus = 0;
    SectorReader reader = [this, &readStatus](uint8_t* buffer, uint32_t size, uint32_t lba, uint32_t count) {
        int32_t s = readSector(buffer, size, lba, count);
        if (s != 0) readStatus = s;
        return s;
    };
    PartitionScan scan;
    const bool partitioned = scanPartitions(reader, blockSize, coerced, &scan);
    debugLog(3, "Drive deviceID=%d (PdDataMfi::scanPdPartitions) _hasBootPartition=%d, _hasUserPartition=%d ", logId(),
             scan.hasBootPartition, scan.hasUserPartition);
    // A drive that could not be read may hold anything: the read's status answers, so that the
    // guards before destructive changes neither pass nor claim a partition. A sector read answered
    // busy by the library (a pass-through keeps 0x8046) is a busy controller.
    if (readStatus == static_cast<int32_t>(QX_STATUS_BUSY)) return VX_STAT_BUSY;
    // `*found` is still the 0 set on entry here, so callers must look at the status before
    // trusting it.
    if (readStatus != 0) return readStatus;
    *found = partitioned ? 1 : 0;
    return 0;
}

// ---- place in the configuration ----

int32_t PdDataMfi::getPdConfigInfo(uint8_t* dg, uint8_t* span, uint8_t* arm, uint8_t* valid) {
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    if (getModel(&rm, &adapter) != 0) return -1;
    uint8_t r1e = 0;
    adapter->isEnhancedRaid1Esupported(&r1e);
    ArrayList<DiskGroup*>* groups = nullptr;
    int32_t status = rm->getDiskGroupList(&groups);
    if (status != 0) return status;
    // The walk of this snapshot so far, kept by the model.
    DrivePlaceWalk* walk = dynamic_cast<DrivePlaceWalk*>(rm->getPlaceWalkMemo());
    // A kept walk is reused only if it was made for this same group list and RAID 1E setting. The
    // cast also gives null when nothing is kept, and a new walk is then made.
    if (walk == nullptr || !walk->walks(groups, r1e)) {
        std::unique_ptr<DrivePlaceWalk> made(new DrivePlaceWalk(rm, groups, r1e));
        // The raw pointer is taken before the move, since `made` is empty afterwards.
        walk = made.get();
        rm->setPlaceWalkMemo(std::move(made));
    }
    uint16_t own = logId();
    DrivePlaceWalk::Place place;
    bool ended = false;
    status = walk->find(own, &place, &ended);
    // A walk that did not end returns its status at once, with no output written.
    if (!ended) return status;
    if (status == 0) {
        if (dg != nullptr) *dg = place.group;
        // Without a valid place the caller's span and arm keep their old values, while the group
        // is still written; `valid` tells the two cases apart.
        if (place.valid != 0) {
            if (span != nullptr) *span = place.span;
            if (arm != nullptr) *arm = place.arm;
        }
        if (valid != nullptr) *valid = place.valid;
    }
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getPdConfigInfo) DG=%d span=%d arm=%d", own, place.group, place.span,
             place.arm);
    return status;
}

// Searches groups, then arrays, then drives, and answers with the first VD of the first array that
// holds this drive.
int32_t PdDataMfi::getPdVdConfig(VirtualDisk** out) {
    debugLog(3, "PdDataMfi::getPdVdConfig Entering");
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    if (getModel(&rm, &adapter) != 0) return -1;
    ArrayList<DiskGroup*>* groups = nullptr;
    int32_t status = rm->getDiskGroupList(&groups);
    if (status != 0) return status;
    uint16_t own = logId();
    for (uint16_t g = 0; groups != nullptr && g < groups->getCount(); ++g) {
        ArrayList<Array*>* arrays = nullptr;
        status = groups->get(g)->getArrayList(&arrays);
        if (status != 0) return status;
        for (uint16_t a = 0; arrays != nullptr && a < arrays->getCount(); ++a) {
            ArrayList<VirtualDisk*>* vds = nullptr;
            VirtualDisk* first = nullptr;
            // A failed or empty VD list is no error yet: it matters only if the drive turns out to
            // be in this array.
            if (arrays->get(a)->getVdList(&vds) == 0 && vds != nullptr && vds->getCount() != 0) first = vds->get(0);
            ArrayList<PhysicalDevice*>* pds = nullptr;
            if (arrays->get(a)->getPdList(&pds) != 0 || pds == nullptr) continue;
            for (uint16_t p = 0; p < pds->getCount(); ++p) {
                if (DrivePlaceWalk::deviceIdOf(pds->get(p)) != own) continue;
                // The drive is in an array without a VD. The search ends here with -1 and does not
                // try later arrays.
                if (first == nullptr) return -1;
                if (out != nullptr) *out = first;
                debugLog(3, "PdDataMfi::getPdVdConfig Exiting");
                return 0;
            }
        }
    }
    debugLog(3, "PdDataMfi::getPdVdConfig Exiting with -1");
    return -1;
}

int32_t PdDataMfi::getDedicatedDGList(std::vector<uint8_t>* out) {
    debugLog(3, "Drive deviceID=%d (PdDataMfi::getDedicatedDGList) ", logId());
    RaidManager* rm = nullptr;
    if (getModel(&rm, nullptr) != 0 || out == nullptr) return -1;
    ArrayList<DiskGroup*>* groups = nullptr;
    int32_t status = rm->getDiskGroupList(&groups);
    if (status != 0) return status;
    if (groups == nullptr || groups->getCount() == 0) return 0;

    // Candidates: groups whose first array's first VD is not an EPD volume. A group whose
    // first array carries no VD is kept (it can hold no EPD volume).
    std::vector<DiskGroup*> candidates;
    for (uint16_t g = 0; g < groups->getCount(); ++g) {
        ArrayList<Array*>* arrays = nullptr;
        // A group whose arrays cannot be read is passed over instead of failing the whole call.
        if (groups->get(g)->getArrayList(&arrays) != 0 || arrays == nullptr) continue;
        bool epd = false;
        ArrayList<VirtualDisk*>* vds = nullptr;
        if (arrays->getCount() != 0 && arrays->get(0)->getVdList(&vds) == 0 && vds != nullptr && vds->getCount() != 0)
            epd = vds->get(0) != nullptr && vds->get(0)->isVolumeEPD() != 0;
        if (!epd) candidates.push_back(groups->get(g));
    }

    // The array references of this drive's spare record in the configuration data: the model's
    // spare list holds only the global spares.
    MfiData* mfi = MfiData::getInstance(getController());
    CfgRecord* cfg = nullptr;
    if (mfi == nullptr) return -1;
    status = mfi->getVxCfgData(&cfg, 0);
    if (status != 0) return status;
    if (cfg == nullptr) return -1;
    std::vector<uint16_t> refs;
    for (uint32_t m = 0; m < cfg->spareCount(); ++m) {
        const VX_SPARE* spare = cfg->spare(m);
        if (spare == nullptr || spare->deviceId != logId()) continue;
        // Two limits apply: the record's own count and the 16 entries of kMaxSpareArrays. A count
        // of 20 would still read only 16 references.
        for (uint32_t r = 0; r < spare->arrayCount && r < kMaxSpareArrays; ++r) refs.push_back(spare->arrayRef[r]);
        // Only the first spare record with this device id is used.
        break;
    }
    if (refs.empty()) return 0;
    for (size_t n = 0; n < candidates.size(); ++n) {
        ArrayList<Array*>* arrays = nullptr;
        // A group without arrays must be skipped here, since `all` starts out true and would let
        // it through.
        if (candidates[n]->getArrayList(&arrays) != 0 || arrays == nullptr || arrays->getCount() == 0) continue;
        bool all = true;
        for (uint16_t a = 0; a < arrays->getCount() && all; ++a) {
            uint16_t ref = 0;
            bool listed = false;
            // The spare serves a group only if it lists each of its arrays. With references 0, 1
            // and 3, a group of arrays 0 and 1 qualifies, while one of 2 and 3 fails at 2. A
            // reference that cannot be read counts as not listed.
            if (arrays->get(a)->getArrayRef(&ref) == 0) listed = std::find(refs.begin(), refs.end(), ref) != refs.end();
            all = listed;
        }
        debugLog(4, "Drive deviceID=%d (PdDataMfi::getDedicatedDGList) found=%d in dg=%d", logId(), all ? 1 : 0,
                 static_cast<int>(n));
        // Results are appended; what the caller's vector already holds stays.
        if (all) out->push_back(static_cast<uint8_t>(n));
    }
    return 0;
}

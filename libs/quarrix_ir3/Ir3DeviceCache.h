// The device cache of an IR3 adapter: its SAS end devices (drives and enclosure processors) by
// device id, the devices that went away, the reader protocol that keeps look-ups away from a
// rebuild, and the rebuild from the adapter's SAS device and enclosure pages.
#pragma once

#include <cstdint>

namespace qxir3 {

const uint32_t kMaxPds = 256;
const uint16_t kNoHandle = 0xFFFF;
const uint8_t kNotRaidMember = 255;

struct QX_IR_PD_INFO_S {
    uint16_t deviceId;
    uint16_t devHandle;
    uint16_t targetId;
    uint16_t ldTargetId;
    uint16_t enclDeviceId;
    uint16_t sepDevHandle;
    uint8_t bus;
    uint8_t enclIndex;
    uint8_t slotNumber;
    uint8_t scsiDevType;
    uint8_t physDiskNum;
    uint8_t physDiskState;
    uint8_t numPaths;
    uint8_t pathBitmap;
    uint8_t enclMgmtType;
    uint8_t sepBus;
    uint8_t sepTarget;
    uint8_t mgmtType2EnclHandle;
    uint16_t secondPathTargetId;
    uint16_t partnerEnclDeviceId;
    uint8_t enclSlotCount;
    uint8_t partnerEnclIndex;
    uint64_t enclLogicalId;
    uint64_t sasAddr[2];
    // The enclosure handle the device page named, and how the entry came to its enclosure fields
    // (qxcore::EnclPlacement).
    uint16_t namedEnclHandle;
    uint8_t enclPlacement;
};

struct CQXIRPDInfo {
    uint32_t m_count;
    QX_IR_PD_INFO_S m_pdInfo[kMaxPds];
    QX_IR_PD_INFO_S m_removed_pdInfo[kMaxPds];
    uint32_t m_pdRmvdCount;
    // The busy status of a read the driver stayed busy for in the last rebuild (0: the table is
    // whole); the device list answers it.
    uint32_t m_buildFailure;
};

// The cache of a controller's slot, made when the slot first needs it and freed by FreePdCaches at
// the library's end; null for a controller without a slot.
CQXIRPDInfo* CacheOf(uint32_t ctrlId);
void FreePdCaches();
void ResetPdInfo(CQXIRPDInfo* cache);
void EmptyEntry(QX_IR_PD_INFO_S* e);

// Rebuilds the controller's cache (synchronously, one rebuild at a time for all controllers).
uint32_t UpdateCtrlCache(uint32_t ctrlId);

// Look-ups under the reader protocol; each copies the entry into *out. False when none.
bool GetPdByDeviceId(uint32_t ctrlId, uint16_t deviceId, QX_IR_PD_INFO_S* out);
// The valid entry with this target id; a rebuild's own look-ups pass withinRebuild.
bool GetPdByTargetId(uint32_t ctrlId, uint16_t targetId, QX_IR_PD_INFO_S* out, bool withinRebuild = false);
// Gives the firmware's physical disk number to the cached drives of this target id in this volume
// that hold another; the number of entries corrected.
uint32_t CorrectPhysDiskNum(uint32_t ctrlId, uint16_t targetId, uint16_t ldTargetId, uint8_t physDiskNum);
// Counts of valid entries, and of those that are disks.
uint32_t CountValidPds(uint32_t ctrlId, uint32_t* disks);
// Copies the valid entries (in cache order) into out; the number copied.
uint32_t CopyValidPds(uint32_t ctrlId, QX_IR_PD_INFO_S* out, uint32_t room);

// Readers inside the cache right now (0xFFFF while a rebuild holds it).
uint32_t CacheReaderCount();

}  // namespace qxir3

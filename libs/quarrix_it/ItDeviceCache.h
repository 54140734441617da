// The device cache of each controller slot: the devices attached now and those that left, rebuilt
// from the SAS device, PCIe device and SAS enclosure pages; and the device list command.
#pragma once

#include <cstdint>

#include "libs/quarrix_it/ItState.h"

namespace qxit {

const uint32_t kMaxPd = 256;
const uint32_t kPdListHeader = 8;
const uint32_t kPdListEntry = 24;

struct QX_IT_PD_INFO_S {
    uint16_t deviceId;
    uint16_t devHandle;
    uint16_t altDevHandle;
    uint16_t targetId;
    uint16_t volumeTargetId;
    uint16_t enclDeviceId;
    uint16_t sepDevHandle;
    uint16_t enclIndex;
    uint8_t slotNumber;
    uint8_t peripheralDeviceType;
    uint8_t physDiskNum;
    uint8_t pathCount;
    uint8_t enclMgmtKind;
    uint8_t sepBus, sepTarget;
    uint16_t sgpioEnclHandle;
    uint16_t partnerTargetId;
    uint16_t partnerEnclDeviceId;
    uint32_t deviceInfo;
    uint64_t enclLogicalId;
    uint64_t sasAddr[2];
    uint16_t enclFlags;
    uint16_t zonedEnclIndex;
    uint16_t zonedSepDevHandle;
    uint8_t busNumber;
    uint8_t mediaType;
    uint8_t enclLevel;
    uint8_t enclLevelKind;
    uint8_t pathState;
    uint8_t readCapDone;
    uint8_t lbpbe;
    uint16_t blockLength;
    uint64_t totalSize;
    // Set by the extended enclosure list for an enclosure's own device.
    uint16_t slotCount;
    // The enclosure handle the device page named, and how the entry came to its enclosure fields
    // (qxcore::EnclPlacement).
    uint16_t namedEnclHandle;
    uint8_t enclPlacement;
};

struct QX_PD_CACHE_S {
    QX_IT_PD_INFO_S m_pdInfo[kMaxPd];
    QX_IT_PD_INFO_S m_removed_pdInfo[kMaxPd];
};

// The cache of the controller slot at the given index (one per slot of the controller table; an
// index beyond it is slot 0's), made when the slot first needs it and freed by FreePdCaches at the
// library's end.
QX_PD_CACHE_S* PdCacheOfSlot(uint32_t slotIndex);
void FreePdCaches();
// The cleared state of an entry.
void ClearPdEntry(QX_IT_PD_INFO_S* entry);
// Entries with a device handle in use, in table order.
QX_IT_PD_INFO_S* GetFirstPd(QX_IT_PD_INFO_S* list, uint32_t count);
QX_IT_PD_INFO_S* GetNextPd(QX_IT_PD_INFO_S* list, uint32_t count, const QX_IT_PD_INFO_S* current);
uint32_t GetDeviceCount(QX_IT_CTRL_S* slot);
// Present devices; those of them that are disks (peripheral type 0); those disks in no enclosure
// managed by SES or SGPIO.
struct PdCounts {
    uint32_t devices, disks, unmanagedDisks;
};
PdCounts CountPds(QX_IT_CTRL_S* slot);
// The present entry of a device id, or null. The lookups and the walk above are called with the
// controller's mutex held, which every cache update holds too (ItDeviceCache.cpp); the entry
// answered is valid while it is held.
QX_IT_PD_INFO_S* FindPdById(QX_IT_CTRL_S* slot, uint16_t deviceId);
QX_IT_PD_INFO_S* FindPdByTarget(QX_IT_CTRL_S* slot, uint16_t targetId);

uint32_t UpdateCtrlCache(QX_IT_CTRL_S* slot);
// Command 1.4: the list of present devices.
uint32_t GetPDListIT(QxLibCmdParam* packet);

// A read SCSI command to a target: the CDB (at most 16 bytes), data into buffer; asked once more
// when it fails or comes back short, but for the device's own SCSI status.
uint32_t FireScsiRead(uint32_t ctrlId, uint16_t targetId, uint8_t lun, const uint8_t* cdb, uint8_t cdbLength,
                      uint8_t* buffer, uint32_t length, uint32_t timeout);
// A write SCSI command: the length bytes of data are sent to the device (LUN 0).
uint32_t FireScsiWrite(uint32_t ctrlId, uint16_t targetId, const uint8_t* cdb, uint8_t cdbLength, const uint8_t* data,
                       uint32_t length, uint32_t timeout);
// Both directions: data in to buffer, or (write) out of it; *deviceAnswered tells whether the
// device answered with a SCSI status of its own (CHECK CONDITION and the like).
uint32_t FireScsiIo(uint32_t ctrlId, uint16_t targetId, uint8_t lun, const uint8_t* cdb, uint8_t cdbLength,
                    uint8_t* buffer, uint32_t length, uint32_t timeout, bool write, bool* deviceAnswered = nullptr);

}  // namespace qxit

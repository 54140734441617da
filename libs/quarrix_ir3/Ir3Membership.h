// Volume membership and hot-spare status of one drive of an IR3 adapter, read from the RAID pages.
#pragma once

#include <cstdint>

namespace qxir3 {

// What IsPdInVol learns of the volume that holds a drive.
struct QX_PD_VOL_MEMBERSHIP_S {
    uint8_t physDiskPage0[120];
    uint64_t reservedMiB;
    uint32_t badBlockTableFull;  // 1 when the volume's bad-block table is full
    uint32_t activity;           // 1 active, 2 inactive
    uint64_t maxLba;
    uint16_t ldTargetId;  // 0xFFFF when the drive is in no volume
    uint8_t volumeState;
    uint8_t volumeType;  // 0xFF when the drive is in no volume
};

// Fills the record for the first volume member with this target id that is not missing. The
// status is 0 when found, else that of the first member page that could not be read, or of the
// read that ended the walk.
uint32_t IsPdInVol(uint32_t ctrlId, uint16_t targetId, QX_PD_VOL_MEMBERSHIP_S* record);

// 1 when the drive is a hot spare of any configuration (*out = its physical disk number), 0 when
// not (*out = the cached device handle, unchanged when not cached), or the status of the first
// configuration or spare page that could not be read; 0x8019 for target 0xFFFF or a device id not
// cached. A rebuild's own calls pass withinRebuild.
uint32_t IsPdHSPByTargetId(uint32_t ctrlId, uint16_t targetId, uint16_t* out, bool withinRebuild = false);
uint32_t IsPdHSP(uint32_t ctrlId, uint16_t deviceId, uint16_t* out);

}  // namespace qxir3

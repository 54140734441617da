// Volume and hot-spare creation on an IR3 adapter from a configuration record of arrays, LDs and
// spares, undoing what the command made when a later step fails.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

enum : uint32_t {
    QX_ERR_SPAN_DEPTH = 0x8101,
    QX_ERR_MAX_PHYS_DISKS = 0x8103,
    QX_ERR_MIXED_SECTOR_PDS = 0x8117,
    QX_ERR_MAX_VOLUMES = 0x821A,
    // A member target id the device cache does not hold when the creation data is built.
    QX_ERR_MEMBER_NOT_CACHED = 0xFFFF,
};

const uint32_t kVolumeCreationHead = 44;
const uint32_t kCreationFlagsAlways = 0x80000000;
const uint32_t kCreationFlagBgi = 0x4;
const uint32_t kCreatePiVolume = 0x80000000;

// One member of a volume to create.
struct QX_VOL_MEMBER_S {
    uint32_t ctrlId;
    uint16_t targetId;
};

// The creation data's volume fields besides its members.
struct QX_VOL_CREATE_S {
    uint8_t volumeType;    // 0 RAID 0, 1 RAID 1E, 2 RAID 1
    uint32_t stripBlocks;  // 0 for RAID 1
    uint64_t blocks;
    uint32_t settings;
    uint32_t actionDataWord;
    uint8_t initState;  // 0 none, 1 fast, 2 full
    bool noBgi;
    uint8_t resyncRate;
    uint16_t scrubDuration;
    const uint8_t* name16;
};

// VolumeCreationFlags for an initialisation state.
uint32_t VolumeCreationFlags(uint8_t volumeType, uint8_t initState, bool noBgi);

// Sends the create-volume action; on success members[0].targetId holds the new volume's target id.
uint32_t CreateRAIDVolume(QX_VOL_MEMBER_S* members, uint32_t drives, const QX_VOL_CREATE_S& volume);

// Applies the configuration record of size bytes in place: each LD record's byte 0 gets the target
// id of the volume made from it.
uint32_t AddConfigFunc(uint32_t ctrlId, uint8_t* record, uint32_t size);

// Handler of the library command (followed by the adapter rescan).
uint32_t AddConfig(QxLibCmdParam* packet);

}  // namespace qxir3

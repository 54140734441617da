// The partition table of an IR3 adapter's OS device: MBR or GPT read from its first sectors,
// and whether a bare drive holds a boot partition.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

enum : uint32_t {
    QX_ERR_PARTITION_READ = 0x8023,
};

const uint32_t kPartitionInfoSize = 14344;
const uint32_t kPartitionEntrySize = 112;
// Entries of a GPT read at most, whatever its header claims.
const uint32_t kMaxGptEntries = 1024;

uint32_t ProcessMBRPartition(const uint8_t* sector0, uint8_t* buffer, uint32_t size);
// Reads the header from LBA 1 and the entries from LBA 2 of path.
uint32_t ProcessGPTPartition(const char* path, uint8_t* buffer, uint32_t size);
uint32_t GetPartitionInfoFunc(uint32_t ctrlId, uint32_t deviceNumber, uint8_t* buffer, uint32_t size);
// True when the drive's OS device has a boot partition, or when that cannot be told because the
// drive map cannot be read.
bool IsDiskBootable(uint32_t ctrlId, uint16_t deviceId);

// Handlers of the library commands.
uint32_t GetPartitionInfo(QxLibCmdParam* packet);
uint32_t GetPartitionInfoExt(QxLibCmdParam* packet);

}  // namespace qxir3

// Does a drive hold a boot or user partition: the MBR and GPT checks over a sector reader.
#pragma once

#include <cstdint>
#include <functional>

// Reads `count` blocks from `lba` into a buffer of `size` bytes; 0 on success.
using SectorReader = std::function<int32_t(uint8_t* buffer, uint32_t size, uint32_t lba, uint32_t count)>;

struct PartitionScan {
    bool hasGpt = false;
    bool hasBootPartition = false;
    bool hasUserPartition = false;
};

// Larger GPT entry arrays are refused (a header asking for more is not read).
const uint32_t kMaxGptEntries = 1024;

// True when a boot or user partition was found; a read failure or a malformed table answers false.
bool scanPartitions(const SectorReader& read, uint32_t blockSize, uint64_t coercedSize, PartitionScan* scan);

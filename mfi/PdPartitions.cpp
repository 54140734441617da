// The partition checks: an MBR walk, then the GPT header and entry array when the MBR is protective.
#include "mfi/PdPartitions.h"

#include <cstring>
#include <vector>

namespace {

uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

uint64_t u64(const uint8_t* p) { return u32(p) | (static_cast<uint64_t>(u32(p + 4)) << 32); }

const uint8_t kEspGuid[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                              0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};

}  // namespace

bool scanPartitions(const SectorReader& read, uint32_t blockSize, uint64_t coercedSize, PartitionScan* scan) {
    PartitionScan result;
    if (blockSize == 0) blockSize = 512;
    if (blockSize < 512 || blockSize > 4096) return false;
    std::vector<uint8_t> sector(4096, 0);
    if (read(sector.data(), static_cast<uint32_t>(sector.size()), 0, 1) != 0) return false;
    if (sector[510] == 0x55 && sector[511] == 0xAA) {
        for (int i = 0; i < 4; ++i) {
            const uint8_t* entry = sector.data() + 446 + 16 * i;
            if (entry[0] == 0 && entry[4] == 0xEE) {
                result.hasGpt = true;
                break;
            }
            if (u32(entry + 8) < coercedSize && u32(entry + 12) != 0) result.hasUserPartition = true;
            if (entry[0] == 0x80) {
                result.hasBootPartition = true;
                break;
            }
        }
    }
    if (result.hasGpt) {
        std::fill(sector.begin(), sector.end(), 0);
        if (read(sector.data(), static_cast<uint32_t>(sector.size()), 1, 1) != 0) return false;
        if (std::memcmp(sector.data(), "EFI PART", 8) != 0) return false;
        uint32_t entries = u32(sector.data() + 80);
        uint64_t firstLba = u64(sector.data() + 72);
        if (entries > kMaxGptEntries || firstLba > 0xFFFFFFFFull) return false;
        uint32_t bytes = entries * 128;
        uint32_t blocks = (bytes + blockSize - 1) / blockSize;
        std::vector<uint8_t> table(static_cast<size_t>(blocks) * blockSize, 0);
        if (blocks != 0 &&
            read(table.data(), static_cast<uint32_t>(table.size()), static_cast<uint32_t>(firstLba), blocks) != 0)
            return false;
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* entry = table.data() + static_cast<size_t>(i) * 128;
            if (std::memcmp(entry, kEspGuid, sizeof(kEspGuid)) == 0) {
                result.hasBootPartition = true;
                break;
            }
            uint64_t first = u64(entry + 32), last = u64(entry + 40);
            if (last > first && first < coercedSize && last < coercedSize) result.hasUserPartition = true;
        }
    }
    if (scan != nullptr) *scan = result;
    return result.hasBootPartition || result.hasUserPartition;
}

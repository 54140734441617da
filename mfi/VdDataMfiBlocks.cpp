// Block reads of a VD (READ(10) to the logical drive) and the MBR/GPT partition scan.
#include <cstring>
#include <vector>

#include "access/Controller.h"
#include "access/DcdbMfiDpParams.h"
#include "firmware/FwStatus.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"
#include "mfi/VdDataMfi.h"

namespace {

const uint8_t kEfiSystemType[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                    0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
const uint8_t kReservedType[16] = {0x16, 0xE3, 0xC9, 0xE3, 0x5C, 0x0B, 0xB8, 0x4D,
                                   0x81, 0x7D, 0xF9, 0x2D, 0xF0, 0x02, 0x15, 0xAE};
// The entry array read at most: 512 entries of 128 bytes.
const uint32_t kMaxEntryBytes = 65536;
const uint32_t kGptEntrySize = 128;

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint64_t le64(const uint8_t* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

}  // namespace

int32_t VdDataMfi::readVdBlocks(uint8_t* buffer, uint32_t bufferSize, int32_t startLba, int32_t count) {
    uint16_t blockSize = 0;
    getBlockSizeOfVd(&blockSize);
    if (blockSize == 0) blockSize = 512;
    if (ldInfo == nullptr) {
        int32_t status = getVxLdInfo();
        if (status != 0) return status;
    }
    uint64_t size = ldInfo->size;
    uint64_t start = static_cast<uint64_t>(static_cast<int64_t>(startLba));
    uint64_t end = static_cast<uint64_t>(static_cast<int64_t>(startLba) + count);
    if (size == 0 || start > size - 1 || end > size || blockSize % 512 != 0) return -1;
    if (count > 0 && (buffer == nullptr || static_cast<uint64_t>(count) * blockSize > bufferSize)) return -1;
    uint8_t sense[32];
    uint32_t lba = static_cast<uint32_t>(startLba);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t cdb[10] = {0x28,
                           0,
                           static_cast<uint8_t>(lba >> 24),
                           static_cast<uint8_t>(lba >> 16),
                           static_cast<uint8_t>(lba >> 8),
                           static_cast<uint8_t>(lba),
                           0,
                           0,
                           1,
                           0};
        std::memset(sense, 0, sizeof(sense));
        DcdbMfiDpParams params(3, static_cast<uint8_t>(targetId()), 0, sizeof(cdb), cdb, blockSize,
                               buffer + static_cast<size_t>(i) * blockSize, 2, sizeof(sense), sense);
        int32_t status = getController() != nullptr ? getController()->execute(params) : -1;
        if (status != 0) return status;
        ++lba;
    }
    return 0;
}

int32_t VdDataMfi::scanPartitions() {
    _hasBootPartition = 0;
    _hasUserPartition = 0;
    uint16_t blockSize = 0;
    int32_t status = getBlockSizeOfVd(&blockSize);
    if (status != 0) return status;
    if (blockSize == 0) blockSize = 512;
    // A record that cannot be read again is no size to scan by, even when an older one is kept.
    status = getVxLdInfo();
    if (status != 0) return status;
    uint64_t size = ldInfo->size;
    // A block larger than the sector buffer cannot be read into it: no table is looked at.
    if (blockSize > kSectorBufferSize) return 0;
    std::vector<uint8_t> sector(kSectorBufferSize, 0);
    // A table that cannot be read may hold anything: the read's status says so.
    status = readVdBlocks(sector.data(), kSectorBufferSize, 0, 1);
    if (status != 0) return status;
    debugLog(4, "VdDataMfi::scanPartitions ID=%d Sec0[508]=%d, Sec0[509]=%d", targetId(), sector[508], sector[509]);
    if (sector[510] != 0x55 || sector[511] != 0xAA) return 0;
    bool gpt = false;
    for (int e = 0; e < 4; ++e) {
        const uint8_t* entry = sector.data() + 446 + 16 * e;
        if (entry[4] == 0xEE) {
            gpt = true;
            break;
        }
        if (le32(entry + 8) < size && le32(entry + 12) != 0) {
            _hasUserPartition = 1;
            if (entry[0] == 0x80) _hasBootPartition = 1;
        }
    }
    debugLog(4, "VdDataMfi::scanPartitions _hasUserPartition=%d, _hasBootPartition=%d hasGPT=%d\n", _hasUserPartition,
             _hasBootPartition, gpt);
    if (!gpt) return 0;
    status = readVdBlocks(sector.data(), kSectorBufferSize, 1, 1);
    if (status != 0) return status;
    if (std::memcmp(sector.data(), "EFI PART", 8) != 0) return 0;
    uint32_t n = le32(sector.data() + 80);
    uint64_t bytes = static_cast<uint64_t>(n) * kGptEntrySize;
    if (bytes > kMaxEntryBytes) bytes = kMaxEntryBytes;
    uint32_t blocks = static_cast<uint32_t>((bytes + blockSize - 1) / blockSize);
    std::vector<uint8_t> entries(static_cast<size_t>(blocks) * blockSize, 0);
    uint32_t entryLba = static_cast<uint32_t>(le64(sector.data() + 72));
    if (blocks == 0) return 0;
    status = readVdBlocks(entries.data(), static_cast<uint32_t>(entries.size()), static_cast<int32_t>(entryLba),
                          static_cast<int32_t>(blocks));
    if (status != 0) return status;
    // Only entries inside the bytes read are looked at.
    uint32_t usable = static_cast<uint32_t>(entries.size() / kGptEntrySize);
    for (uint32_t i = 0; i < n && i < usable; ++i) {
        const uint8_t* entry = entries.data() + static_cast<size_t>(i) * kGptEntrySize;
        if (std::memcmp(entry, kReservedType, 16) == 0) continue;
        if (std::memcmp(entry, kEfiSystemType, 16) == 0) {
            debugLog(4, "VdDataMfi::scanPartitions GPTPartArr[i].TypeGUID=%d boot matched \n", static_cast<int>(i));
            _hasBootPartition = 1;
            continue;
        }
        uint64_t first = le64(entry + 32);
        uint64_t last = le64(entry + 40);
        if (last > first && first < size && last < size) {
            debugLog(4,
                     "VdDataMfi::scanPartitions vdsz=%ld GPTPartArr[i].lastLBA=%ld GPTPartArr[i].FirstLBA =%ld user "
                     "matched \n",
                     static_cast<long>(size), static_cast<long>(last), static_cast<long>(first));
            _hasUserPartition = 1;
        }
    }
    return 0;
}

int32_t VdDataMfi::hasBootPartition() {
    int32_t status = scanPartitions();
    return status != 0 ? status : _hasBootPartition;
}

int32_t VdDataMfi::hasUserPartition() {
    int32_t status = scanPartitions();
    return status != 0 ? status : _hasUserPartition;
}

int32_t VdDataMfi::hasOsOrFs(uint8_t* found) {
    *found = 0;
    int32_t status = scanPartitions();
    // A block read answered busy by the library (a pass-through keeps 0x8046) is a busy controller.
    if (status == static_cast<int32_t>(QX_STATUS_BUSY)) return VX_STAT_BUSY;
    if (status == 0) *found = _hasUserPartition;
    return status;
}

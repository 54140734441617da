/*
 * Reads a disk's partition table into one flat result: a word for the table kind (0 MBR, 1 GPT), a
 * word for the partition count, then 112-byte entries. A request resolves the device number to a
 * device path, reads sector 0 and passes on to the MBR or the GPT parser, and both store through
 * the same bounds-checked entry lookup. The count may exceed the entries stored, so a reader has
 * to check each lookup. The boot check runs the same path on a buffer of its own and looks for an
 * entry whose first byte is set.
 */
#include "libs/quarrix_ir3/Ir3Partitions.h"

#include <cstring>
#include <string>
#include <vector>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3OsMapping.h"
#include "libs/quarrix_ir3/Ir3Status.h"

namespace qxir3 {

namespace {

// Reads and size conversions here count in 512-byte sectors; the shift in putSizes holds for this
// size alone.
const uint32_t kSector = 512;
const uint32_t kGptEntrySize = 128;
// Held in on-disk byte order, because it is compared byte for byte with the first 16 bytes of a
// GPT entry.
const uint8_t kEfiSystemGuid[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                    0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};

// Gives null for an index past the last whole entry. A buffer of 14344 bytes has room for (14344 -
// 8) / 112 = 128 entries, index 0 to 127. The size < 8 test comes first because the unsigned
// subtraction would wrap.
uint8_t* entryAt(uint8_t* buffer, uint32_t size, uint32_t index) {
    if (size < 8 || index >= (size - 8) / kPartitionEntrySize) return nullptr;
    return buffer + 8 + kPartitionEntrySize * index;
}

// Stores the sector count at 8 and the same size in MiB at 16, rounded down: 2048 sectors of 512
// bytes are 1 MiB, so 4095 sectors still give 1.
void putSizes(uint8_t* e, uint64_t sectors) {
    wr64(e, 8, sectors);
    wr64(e, 16, sectors >> 11);
}

// A short read counts as a failure, so callers parse complete sectors.
bool readSector(const char* path, uint64_t lba, uint8_t* sector) {
    return itPlatform()->readDisk(path, lba * kSector, sector, kSector) == static_cast<int>(kSector);
}

}  // namespace

// Walks the four 16-byte slots at offset 446 of the sector that the caller has already read. A
// slot with no sectors is unused and takes no entry, so the entries stay packed even when the
// table has gaps.
uint32_t ProcessMBRPartition(const uint8_t* sector0, uint8_t* buffer, uint32_t size) {
    uint32_t found = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint8_t* p = sector0 + 446 + 16 * i;
        uint32_t sectors = rd32(p, 12);
        if (sectors == 0) continue;
        // The count rises even when the buffer is full, so the header reports the partitions found
        // and not those stored.
        uint8_t* e = entryAt(buffer, size, found++);
        if (e == nullptr) continue;
        e[0] = p[0] == 0x80 ? 1 : 0;
        e[1] = p[4];
        putSizes(e, sectors);
    }
    QXDebugLog("ProcessMBRPartition: numPartitions %d", found);
    wr32(buffer, 0, 0);
    wr32(buffer, 4, found);
    return QX_SUCCESS;
}

// Fails before writing to the buffer when the header cannot be read, lacks its signature or gives
// an entry size other than 128. Later sector failures still leave a filled header and the entries
// that could be read.
uint32_t ProcessGPTPartition(const char* path, uint8_t* buffer, uint32_t size) {
    uint8_t header[kSector];
    if (!readSector(path, 1, header)) {
        QXDebugLog("ProcessGPTPartition: Failed to read GPT Header");
        return QX_ERR_PARTITION_READ;
    }
    QXDebugDump("GUID Partition Table Header", header, kSector);
    if (std::memcmp(header, "EFI PART", 8) != 0) {
        QXDebugLog("ProcessGPTPartition: Invalid GPT, Partition table header signature is wrong");
        return QX_ERR_PARTITION_READ;
    }
    uint32_t entries = rd32(header, 80);
    if (rd32(header, 84) != kGptEntrySize) return QX_ERR_PARTITION_READ;
    // The count comes from the disk, so it is capped before it controls the loop: 1024 entries at
    // four per sector make at most 256 reads.
    if (entries > kMaxGptEntries) {
        QXDebugLog("ProcessGPTPartition: %u entries claimed, %u read", entries, kMaxGptEntries);
        entries = kMaxGptEntries;
    }
    uint32_t found = 0, rval = QX_SUCCESS;
    const uint32_t perSector = kSector / kGptEntrySize;
    for (uint32_t s = 0; entries >= perSector && s < entries / perSector; ++s) {
        uint8_t sector[kSector];
        if (!readSector(path, 2 + s, sector)) {
            QXDebugLog("ProcessGPTPartition: Failed to read GPT Entry... block read #%d", s);
            // One unreadable sector does not end the scan: later sectors are still parsed, and the
            // error is returned with the partial list.
            rval = QX_ERR_PARTITION_READ;
            continue;
        }
        for (uint32_t k = 0; k < perSector; ++k) {
            const uint8_t* g = sector + kGptEntrySize * k;
            if (g[0] == 0) continue;
            uint8_t* e = entryAt(buffer, size, found++);
            if (e == nullptr) continue;
            e[0] = std::memcmp(g, kEfiSystemGuid, 16) == 0 ? 1 : 0;
            e[1] = 0xEE;
            uint64_t first = rd64(g, 32), last = rd64(g, 40);
            // Both LBAs are inclusive, hence the added 1: first 2048 and last 4095 give 2048
            // sectors.
            putSizes(e, last + 1 - first);
            std::memcpy(e + 24, g, 16);
            // The 72 name bytes end exactly at the entry's 112-byte limit (40 + 72).
            std::memcpy(e + 40, g + 56, 72);
        }
    }
    wr32(buffer, 0, 1);
    wr32(buffer, 4, found);
    return rval;
}

uint32_t GetPartitionInfoFunc(uint32_t ctrlId, uint32_t deviceNumber, uint8_t* buffer, uint32_t size) {
    QXDebugLog("GetPartitionInfoFunc Entry: ctrlId %d, dev_num %d", ctrlId, deviceNumber);
    if (buffer == nullptr) {
        QXDebugLog("GetPartitionInfoFunc: QX_PARTITION_INFO_T passed in as NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    int inCos = 0;
    if (itPlatform()->inCos(&inCos) != 0) {
        QXDebugLog("\n Vmkuser status failed");
        return 0xFFFFFFFFu;
    }
    char uid[kOsDeviceNameSize] = {0};
    uint32_t rval = get_vm_os_device_name_from_device_number(ctrlId, deviceNumber, uid);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetPartitionInfoFunc::get_vm_os_device_name_from_device_number dev_num %d failed!! rval %X\n",
                   deviceNumber, rval);
        return rval;
    }
    std::string path;
    // The same UID leads to two kinds of path: with inCos set it is first mapped to a device node,
    // otherwise it names an entry of the disks folder directly.
    if (inCos != 0) {
        char node[kDeviceNodeLinkSize + 1] = {0};
        rval = map_deviceUID_to_device_node(uid, node);
        if (rval != QX_SUCCESS) {
            QXDebugLog("GetPartitionInfoFunc::map_deviceUID_to_device_node returned rval %d", rval);
            return QX_ERR_PARTITION_READ;
        }
        path = std::string(itpaths::kDeviceFolder) + "/" + node;
    } else {
        path = std::string(itpaths::kDisksFolder) + "/" + uid;
    }
    uint8_t sector0[kSector];
    if (!readSector(path.c_str(), 0, sector0)) {
        QXDebugLog("GetPartitionInfoFunc: failed to read from device %s", path.c_str());
        return QX_ERR_PARTITION_READ;
    }
    // Offset 450 is the type byte of the first MBR slot (446 + 4); 0xEE there marks a protective
    // MBR, whose real table is the GPT.
    if (sector0[450] == 0xEE) return ProcessGPTPartition(path.c_str(), buffer, size);
    return ProcessMBRPartition(sector0, buffer, size);
}

bool IsDiskBootable(uint32_t ctrlId, uint16_t deviceId) {
    std::vector<uint8_t> map(kDriveMapSize, 0);
    // An unreadable drive map counts as bootable, while the later failures return false.
    if (GetDriveMapInfoFunc(ctrlId, map.data()) != QX_SUCCESS) return true;
    uint32_t count = rd32(map.data(), 0);
    if (count > kDriveMapEntries) count = kDriveMapEntries;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = map.data() + 4 + kDriveMapEntrySize * i;
        if (rd32(e, 0) != deviceId) continue;
        // The entry names its OS device by the UID's tail; its number is that UID's place in
        // the adapter's device list.
        uint32_t number = 0;
        char uid[kOsDeviceNameSize];
        // The field is 16 bytes and may lack a terminator, so its length is bounded with strnlen.
        std::string tail(reinterpret_cast<const char*>(e + 16), strnlen(reinterpret_cast<const char*>(e + 16), 16));
        for (; number < kMaxDeviceUids; ++number) {
            // The device list is walked by number until a name lookup fails; running out of names
            // this way means no boot partition was found.
            if (get_vm_os_device_name_from_device_number(ctrlId, number, uid) != QX_SUCCESS) return false;
            std::string u(uid);
            if (u.size() >= tail.size() && u.compare(u.size() - tail.size(), tail.size(), tail) == 0) break;
        }
        std::vector<uint8_t> info(kPartitionInfoSize, 0);
        if (GetPartitionInfoFunc(ctrlId, number, info.data(), kPartitionInfoSize) != QX_SUCCESS) return false;
        uint32_t partitions = rd32(info.data(), 4);
        for (uint32_t p = 0; p < partitions; ++p) {
            // The count can be larger than the 128 entries that fit, so the scan stops at the
            // first entry outside the buffer.
            const uint8_t* pe = entryAt(info.data(), kPartitionInfoSize, p);
            if (pe == nullptr) break;
            if (pe[0] != 0) return true;
        }
        return false;
    }
    return false;
}

namespace {

uint32_t partitionCommand(QxLibCmdParam* packet, uint32_t deviceNumber) {
    uint8_t* buffer = static_cast<uint8_t*>(packetData(packet));
    if (buffer == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    // The parsers write the two header words without checking the size, so 8 bytes are required
    // here. Clearing the buffer then keeps stale data out of fields and entries they do not fill.
    if (packet->dataSize < 8) return QX_ERR_INCORRECT_DATA_SIZE;
    std::memset(buffer, 0, packet->dataSize);
    uint32_t rval = GetPartitionInfoFunc(packet->ctrlId, deviceNumber, buffer, packet->dataSize);
    if (rval != QX_SUCCESS) QXDebugLog("GetPartitionInfo: GetPartitionInfoFunc failed rval = 0x%x\n", rval);
    return rval;
}

}  // namespace

uint32_t GetPartitionInfo(QxLibCmdParam* packet) { return partitionCommand(packet, packet->cmdParam_1b[0]); }

// Takes the device number from two bytes, low byte first, where GetPartitionInfo has one byte and
// stops at 255: bytes 0x2C and 0x01 give 300.
uint32_t GetPartitionInfoExt(QxLibCmdParam* packet) {
    return partitionCommand(packet, static_cast<uint32_t>(packet->cmdParam_1b[0] | (packet->cmdParam_1b[1] << 8)));
}

}  // namespace qxir3

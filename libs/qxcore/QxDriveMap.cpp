// The operating system's drive map: OS devices of an adapter matched to its drives by page 0x83.
#include "qxcore/QxDriveMap.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "itplatform/ItPlatform.h"
#include "qxcore/QxBytes.h"

namespace qxcore {

namespace {

const uint32_t kAdapterNameSize = 32;

__attribute__((format(printf, 3, 4))) void logLine(DriveMapLog log, DriveMapNote note, const char* format, ...) {
    if (log == nullptr) return;
    char line[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof(line), format, ap);
    va_end(ap);
    log(note, line);
}

bool sameDrivePage(const uint8_t* os, const uint8_t* drive) {
    if (os[3] != drive[3]) return false;
    uint32_t n = static_cast<uint32_t>(drive[3]) + 4;
    if (n > kDriveVpdSize) n = kDriveVpdSize;
    return std::memcmp(os, drive, n) == 0;
}

// Appends an entry for each OS device whose page 0x83 is a drive's; 0, or kDriveMapFailed.
uint32_t walkOsDevices(ItPlatform* platform, const std::vector<std::string>& uids, const std::vector<DriveVpd>& drives,
                       uint8_t* map, DriveMapLog log) {
    uint8_t page[kOsVpdSize];
    for (const std::string& uid : uids) {
        std::memset(page, 0, sizeof(page));
        if (platform->vpd83(uid.c_str(), page, kOsVpdSize) != 0) {
            logLine(log, kNoteVpdFailed, "Problem gathering vpd83 info for path: %s", uid.c_str());
            return kDriveMapFailed;
        }
        size_t k = 0;
        while (k < drives.size() && !sameDrivePage(page, drives[k].page)) ++k;
        if (k == drives.size()) continue;
        logLine(log, kNoteMatched, "Matched %u", static_cast<unsigned>(k));
        uint32_t channels[kMaxDevicePaths] = {0}, targets[kMaxDevicePaths] = {0}, luns[kMaxDevicePaths] = {0};
        int paths = platform->devicePaths(uid.c_str(), channels, targets, luns, kMaxDevicePaths);
        if (paths < 0) {
            logLine(log, kNotePathsFailed, "Problem gathering the paths of %s", uid.c_str());
            return kDriveMapFailed;
        }
        if (paths > 0) AppendDriveMapEntry(map, drives[k].deviceId, luns[0], channels[0], targets[0], uid);
    }
    return 0;
}

}  // namespace

void PutUidTail(uint8_t* field, const std::string& uid) {
    std::memset(field, 0, 16);
    size_t from = uid.size() > 16 ? uid.size() - 16 : 0;
    std::memcpy(field, uid.data() + from, uid.size() - from);
}

bool AppendDriveMapEntry(uint8_t* map, uint32_t id, uint32_t word4, uint32_t channel, uint32_t target,
                         const std::string& uid) {
    uint32_t count = rd32(map, 0);
    if (count >= kDriveMapEntries) return false;
    uint8_t* e = map + 4 + kDriveMapEntrySize * count;
    std::memset(e, 0, kDriveMapEntrySize);
    wr16(e, 0, static_cast<uint16_t>(id));
    wr32(e, 4, word4);
    wr32(e, 8, channel);
    wr32(e, 12, target);
    PutUidTail(e + 16, uid);
    wr32(map, 0, count + 1);
    return true;
}

bool ActiveDeviceUids(ItPlatform* platform, uint32_t bus, uint32_t device, uint32_t function, uint32_t hostNumber,
                      std::vector<std::string>* uids, DriveMapLog log) {
    if (bus == 0 && device == 0 && function == 0) {
        logLine(log, kNoteNoAddress, "bus, slot and function are 0 for hostNum: %u", hostNumber);
        return false;
    }
    logLine(log, kNoteAddress, "Bus: %u, Slot: %u, Func: %u", bus, device, function);
    char adapter[kAdapterNameSize + 1] = {0};
    if (platform->mapBusSlotFunc(bus, device, function, adapter, kAdapterNameSize) != 0) {
        logLine(log, kNoteAdapterFailed, "Problem gathering bus, slot and function information from OS");
        logLine(log, kNoteAddressOfFailed, "Bus: %u, Slot: %u, Func: %u", bus, device, function);
        return false;
    }
    adapter[kAdapterNameSize] = '\0';
    if (platform->activeDeviceUids(adapter, uids, kMaxDeviceUids) != 0) {
        logLine(log, kNoteUidsFailed, "Problem gathering active Device UID information for %s", adapter);
        return false;
    }
    if (uids->size() > kMaxDeviceUids) uids->resize(kMaxDeviceUids);
    logLine(log, kNoteUidCount, "NumDeviceUIDs = %u", static_cast<unsigned>(uids->size()));
    return true;
}

uint32_t MapOsDrives(ItPlatform* platform, uint32_t bus, uint32_t device, uint32_t function, uint32_t hostNumber,
                     const std::vector<DriveVpd>& drives, uint8_t* map, DriveMapLog log) {
    std::vector<std::string> uids;
    if (!ActiveDeviceUids(platform, bus, device, function, hostNumber, &uids, log)) return kDriveMapFailed;
    uint32_t rval = walkOsDevices(platform, uids, drives, map, log);
    for (size_t k = 0; k < uids.size(); ++k)
        logLine(log, kNoteUidReleased, "Freeing up deviceUIDs for k=%u", static_cast<unsigned>(k));
    return rval;
}

}  // namespace qxcore

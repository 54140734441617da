/*
 * Answers a host's queries about adapters, disks, device links and rescans from a JSON view
 * instead of real hardware. Apart from validate and inCos, each query is first noted through
 * record, even if it then fails, and then searches the view afresh, so a change to the view shows
 * in the next answer. Devices are found by uid or by node name, and their contents come from
 * recorded hex or are generated. Rescans keep counters between calls, so their results depend on
 * how many came before.
 */
#include "platform/iocsim/OsView.h"

#include <cstring>

#include "platform/simcore/StateFile.h"
#include "platform/simfw/LdBlocks.h"

namespace iocsim {

using simhost::json;

namespace {

const char kDisks[] = "/dev/disks/";
const char kDev[] = "/dev/";
const char kById[] = "/dev/disk/by-id";
const uint32_t kSector = 512;
const uint32_t kScsiGetIdLun = 0x5382;
const uint32_t kScsiSendCommand = 1;
const uint32_t kSendCommandRoom = 248;

uint64_t numberOf(const json& j, const char* name, uint64_t otherwise) {
    uint64_t v = otherwise;
    if (j.contains(name)) simcore::readNumber(j[name], &v);
    return v;
}

const json& listOf(const json& j, const char* name) {
    // A reference is returned, so the empty list for a missing or misshapen member must outlive
    // the call.
    static const json none = json::array();
    return j.contains(name) && j[name].is_array() ? j[name] : none;
}

void sector(const json& device, uint64_t lba, uint8_t* out) {
    // Recorded sectors are keyed by their decimal address and win over everything else, even past
    // the end of the disk. If the hex cannot be decoded, the generated content below is used.
    std::string key = std::to_string(lba);
    if (device.contains("sectors") && device["sectors"].contains(key) && device["sectors"][key].is_string() &&
        simcore::fromHex(device["sectors"][key].get<std::string>(), out, kSector))
        return;
    uint64_t blocks = numberOf(device, "blocks", 2000000);
    // Sectors past the end, or beyond what the generator's 32-bit address can express, read as
    // zeros.
    if (lba >= blocks || lba > 0xFFFFFFFFu) {
        std::memset(out, 0, kSector);
        return;
    }
    simfw::ldSector(device, blocks, static_cast<uint32_t>(lba), out);
}

}  // namespace

std::string OsView::validate(const json& view) {
    // Read at the process's end too, in the write-back: through no static that is destroyed.
    auto items = [](const json& j, const char* name) {
        // A member that is missing or not an array gives null, and the loops below skip it.
        const json* found = simcore::findMember(j, name);
        return found != nullptr ? found->get_ptr<const json::array_t*>() : nullptr;
    };
    const json::array_t* adapters = items(view, "adapters");
    for (size_t i = 0; adapters != nullptr && i < adapters->size(); ++i) {
        const json::array_t* devices = items((*adapters)[i], "devices");
        for (size_t k = 0; devices != nullptr && k < devices->size(); ++k) {
            // Checks that each path has three entries, because diskIoctl indexes them directly. An
            // empty result string means the view passed.
            const json::array_t* paths = items((*devices)[k], "paths");
            for (size_t n = 0; paths != nullptr && n < paths->size(); ++n)
                if ((*paths)[n].size() != 3) return "\"osView\": a device path is not [channel, target, lun]";
        }
    }
    return std::string();
}

void OsView::record(const std::string& call) {
    calls.push_back(call);
    if (sink) sink(call);
}

const json* OsView::deviceByUid(const std::string& uid) const {
    for (const json& a : listOf(view, "adapters"))
        for (const json& d : listOf(a, "devices"))
            if (d.value("uid", "") == uid) return &d;
    return nullptr;
}

const json* OsView::deviceByNode(const std::string& node, const json** adapter) const {
    // An empty name must match nothing, because a device without a node also reads as an empty
    // string.
    for (const json& a : listOf(view, "adapters"))
        for (const json& d : listOf(a, "devices"))
            if (!node.empty() && d.value("node", "") == node) {
                if (adapter != nullptr) *adapter = &a;
                return &d;
            }
    return nullptr;
}

int OsView::mapBusSlotFunc(uint32_t bus, uint32_t device, uint32_t function, char* name, uint32_t size) {
    record("MapBusSlotFunc " + std::to_string(bus) + ":" + std::to_string(device) + ":" + std::to_string(function));
    for (const json& a : listOf(view, "adapters")) {
        if (numberOf(a, "bus", 0) != bus || numberOf(a, "device", 0) != device ||
            numberOf(a, "function", 0) != function)
            continue;
        std::string text = a.value("name", "");
        // The terminator needs room too: a buffer of 8 takes a name of at most 7 characters. A
        // longer name fails and is not cut.
        if (size == 0 || text.size() >= size) return -1;
        std::memcpy(name, text.c_str(), text.size() + 1);
        return 0;
    }
    return -1;
}

int OsView::activeDeviceUids(const char* adapter, std::vector<std::string>* uids, uint32_t max) {
    record(std::string("GetActiveDeviceUIDs ") + adapter);
    for (const json& a : listOf(view, "adapters")) {
        if (a.value("name", "") != adapter) continue;
        // UIDs are appended, so `max` also counts what the vector already held. An adapter without
        // devices succeeds with nothing added, while an unknown one returns -1.
        for (const json& d : listOf(a, "devices"))
            if (uids->size() < max) uids->push_back(d.value("uid", ""));
        return 0;
    }
    return -1;
}

int OsView::vpd83(const char* uid, uint8_t* page, uint32_t size) {
    record(std::string("GetVPD83 ") + uid);
    const json* d = deviceByUid(uid);
    if (d == nullptr || d->value("vpdFails", false)) return -1;
    std::string hex = d->value("vpd83", "");
    // Two hex digits make one byte, hence half the length.
    std::vector<uint8_t> bytes(hex.size() / 2);
    if (!simcore::fromHex(hex, bytes.data(), bytes.size())) return -1;
    // Clearing first pads a short page with zeros; a page longer than the buffer is cut.
    std::memset(page, 0, size);
    std::memcpy(page, bytes.data(), bytes.size() < size ? bytes.size() : size);
    return 0;
}

int OsView::devicePaths(const char* uid, uint32_t* channels, uint32_t* targets, uint32_t* luns, uint32_t max) {
    record(std::string("GetAllChannelsTargetsLuns ") + uid);
    const json* d = deviceByUid(uid);
    if (d == nullptr) return -1;
    uint32_t n = 0;
    for (const json& p : listOf(*d, "paths")) {
        // Stops at the first malformed path, so the returned count covers the paths before it.
        if (n >= max || !p.is_array() || p.size() != 3) break;
        channels[n] = p[0].get<uint32_t>();
        targets[n] = p[1].get<uint32_t>();
        luns[n] = p[2].get<uint32_t>();
        ++n;
    }
    return static_cast<int>(n);
}

int OsView::readDisk(const char* path, uint64_t offset, void* buffer, uint32_t size) {
    record(std::string("read ") + path + " @" + std::to_string(offset));
    std::string p = path;
    const json* d = nullptr;
    // The longer prefix is tested first, since a path under /dev/disks/ also begins with /dev/ and
    // would be taken for a node name.
    if (p.compare(0, std::strlen(kDisks), kDisks) == 0)
        d = deviceByUid(p.substr(std::strlen(kDisks)));
    else if (p.compare(0, std::strlen(kDev), kDev) == 0)
        d = deviceByNode(p.substr(std::strlen(kDev)));
    // The offset must fall on a sector boundary, but the size need not: 1000 bytes from offset
    // 1024 take all of sector 2 and 488 bytes of sector 3.
    if (d == nullptr || offset % kSector != 0) return -1;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint8_t block[kSector];
    for (uint32_t done = 0; done < size;) {
        sector(*d, offset / kSector + done / kSector, block);
        uint32_t n = size - done < kSector ? size - done : kSector;
        std::memcpy(out + done, block, n);
        done += n;
    }
    return static_cast<int>(size);
}

int OsView::diskIoctl(const char* path, uint32_t request, void* data) {
    record("ioctl " + std::string(path) + " " + std::to_string(request));
    std::string p = path;
    const json* adapter = nullptr;
    const json* d =
        p.compare(0, std::strlen(kDev), kDev) == 0 ? deviceByNode(p.substr(std::strlen(kDev)), &adapter) : nullptr;
    // An unknown device gives -2, which tells it apart from a request that a known device refuses
    // with -1.
    if (d == nullptr) return -2;
    uint8_t* r = static_cast<uint8_t*>(data);
    if (request == kScsiGetIdLun) {
        const json& paths = listOf(*d, "paths");
        uint32_t channel = 0, target = 0, lun = 0;
        if (!paths.empty()) channel = paths[0][0], target = paths[0][1], lun = paths[0][2];
        const uint32_t host = static_cast<uint32_t>(numberOf(*adapter, "host", 0));
        // One byte each, from the lowest: target, lun, channel, host. Target 5, lun 0, channel 2
        // on host 1 gives 0x01020005. The first path is the one reported.
        const uint32_t word = (target & 0xFF) | (lun & 0xFF) << 8 | (channel & 0xFF) << 16 | (host & 0xFF) << 24;
        std::memcpy(r, &word, 4);
        std::memset(r + 4, 0, 4);
        return 0;
    }
    if (request != kScsiSendCommand) return -1;
    uint32_t outLength = 0;
    std::memcpy(&outLength, r + 4, 4);
    // Points into the same bytes that receive the reply, so the command must be fully examined
    // before they are cleared below.
    const uint8_t* cdb = r + 8;
    // The record holds the CDB and the reply: at most 248 bytes from byte 8.
    if (outLength > kSendCommandRoom || cdb[0] != 0x12 || d->value("vpdFails", false)) return -1;
    std::vector<uint8_t> reply;
    // Bit 0 of byte 1 asks for a vital product data page, of which 0x83 alone is answered. With
    // the bit clear it is a standard inquiry.
    if ((cdb[1] & 1) != 0 && cdb[2] == 0x83) {
        std::string hex = d->value("vpd83", "");
        reply.assign(hex.size() / 2, 0);
        if (!simcore::fromHex(hex, reply.data(), reply.size())) return -1;
    } else if ((cdb[1] & 1) == 0) {
        std::string hex = d->value("inquiry", "");
        reply.assign(hex.size() / 2, 0);
        if (!hex.empty() && !simcore::fromHex(hex, reply.data(), reply.size())) return -1;
        if (hex.empty()) {
            reply.assign(36, ' ');
            // Byte 4 counts the bytes that follow it: 36 - 5 = 31.
            reply[0] = 0x00, reply[1] = 0, reply[2] = 6, reply[3] = 2, reply[4] = 31;
            reply[5] = reply[6] = reply[7] = 0;
            std::memcpy(&reply[8], "SIMVEND ", 8);
        }
    } else {
        return -1;
    }
    std::memset(r + 8, 0, outLength);
    std::memcpy(r + 8, reply.data(), reply.size() < outLength ? reply.size() : outLength);
    return 0;
}

bool OsView::listDir(const char* path, std::vector<std::string>* names) {
    record(std::string("readdir ") + path);
    if (std::strcmp(path, kById) != 0) return false;
    names->clear();
    for (const json& l : listOf(view, "byId")) names->push_back(l.value("name", ""));
    return true;
}

int OsView::readLink(const char* path, char* buffer, uint32_t size) {
    record(std::string("readlink ") + path);
    std::string p = path, folder = std::string(kById) + "/";
    if (size == 0 || p.compare(0, folder.size(), folder) != 0) return -1;
    for (const json& l : listOf(view, "byId")) {
        if (l.value("name", "") != p.substr(folder.size())) continue;
        std::string link = l.value("link", "");
        // The target is cut to leave room for the terminator that is added here, unlike the
        // system's readlink. A size of 5 turns "abcdefg" into "abcd" and returns 4.
        size_t n = link.size() < size - 1 ? link.size() : size - 1;
        std::memcpy(buffer, link.data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
    return -1;
}

int OsView::rescan(const char* adapter) {
    record(std::string("RescanVmkernelHba ") + adapter);
    // With "rescanFailures" at 2, the first two calls fail and the third succeeds. Failed and
    // successful rescans are counted separately.
    if (rescanFailed < numberOf(view, "rescanFailures", 0)) {
        ++rescanFailed;
        return 0x0BAD0001;
    }
    ++rescanCount;
    return 0;
}

int OsView::inCos(int* value) {
    // Asked by every run's monitor set-up: not recorded.
    *value = view.value("inCos", false) ? 1 : 0;
    return 0;
}

}  // namespace iocsim

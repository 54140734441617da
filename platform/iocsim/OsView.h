// The host operating system's storage view of the simulated adapters: adapter names by PCI
// function, each adapter's OS devices (UID, VPD page 0x83, paths, first sectors), the by-id
// links and rescans. Every storage call is recorded in the trace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/simhost/SimHost.h"

namespace iocsim {

// The view is a json object:
//   "adapters": [{"bus", "device", "function", "name", "host" (SCSI host number), "devices": [device...]}]
//   device: {"uid", "vpd83" (hex), "inquiry" (hex, standard INQUIRY data), "paths": [[channel, target, lun]...], "node",
//            "blocks", "image" and its members (the sector images of a logical drive),
//            "sectors": {"<lba>": hex of 512 bytes} replacing single blocks, "vpdFails"}
//   "byId": [{"name", "link"}], "rescanFailures": failed rescans before one succeeds,
//   "inCos": the program runs in the console operating system
class OsView {
public:
    // sink, when given, also gets every call as it is recorded.
    explicit OsView(const simhost::json& view, std::function<void(const std::string&)> sink = nullptr)
        : view(view), sink(std::move(sink)) {}

    // The fault text of a view, of the driver state's shape, whose device paths are not
    // [channel, target, lun]; empty when they all are.
    static std::string validate(const simhost::json& view);

    int mapBusSlotFunc(uint32_t bus, uint32_t device, uint32_t function, char* name, uint32_t size);
    int activeDeviceUids(const char* adapter, std::vector<std::string>* uids, uint32_t max);
    int vpd83(const char* uid, uint8_t* page, uint32_t size);
    int devicePaths(const char* uid, uint32_t* channels, uint32_t* targets, uint32_t* luns, uint32_t max);
    // "/dev/disks/<uid>" or "/dev/<node>".
    int readDisk(const char* path, uint64_t offset, void* buffer, uint32_t size);
    // A control request to "/dev/<node>": the SCSI address (first path, the adapter's host) or an
    // INQUIRY (standard or a VPD page); 0, -1 for a request refused, -2 for no such node.
    int diskIoctl(const char* path, uint32_t request, void* data);
    bool listDir(const char* path, std::vector<std::string>* names);
    int readLink(const char* path, char* buffer, uint32_t size);
    int rescan(const char* adapter);
    int inCos(int* value);

    const std::vector<std::string>& trace() const { return calls; }
    uint32_t rescans() const { return rescanCount; }

private:
    const simhost::json* deviceByUid(const std::string& uid) const;
    const simhost::json* deviceByNode(const std::string& node, const simhost::json** adapter = nullptr) const;
    void record(const std::string& call);

    simhost::json view;
    std::function<void(const std::string&)> sink;
    std::vector<std::string> calls;
    uint32_t rescanCount = 0;
    uint32_t rescanFailed = 0;
};

}  // namespace iocsim

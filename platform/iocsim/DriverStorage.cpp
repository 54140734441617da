// The simulated host's storage calls, answered from the driver state's "osView", and its tools, of which
// it runs none; each call traced.
#include <cerrno>
#include <cstring>

#include "platform/iocsim/Driver.h"

namespace iocsim {

OsView* Driver::osView() {
    if (!ready()) return nullptr;
    if (!view) {
        const json& state = file.state();
        json v = state.contains("osView") ? state["osView"] : json::object();
        view.reset(new OsView(v, [this](const std::string& call) { traceLine("storage " + call); }));
    }
    return view.get();
}

int Driver::listStorageDir(const std::string& path, char* names, uint32_t size) {
    OsView* v = osView();
    std::vector<std::string> list;
    if (v == nullptr || !v->listDir(path.c_str(), &list)) {
        errno = ENOENT;
        return -1;
    }
    uint32_t used = 0;
    int count = 0;
    for (const std::string& name : list) {
        if (used + name.size() + 1 > size) break;
        std::memcpy(names + used, name.c_str(), name.size() + 1);
        used += static_cast<uint32_t>(name.size() + 1);
        ++count;
    }
    return count;
}

int Driver::mapBusSlotFunc(uint32_t bus, uint32_t device, uint32_t function, char* name, uint32_t size) {
    Request hold(*this);
    OsView* v = osView();
    return v != nullptr ? v->mapBusSlotFunc(bus, device, function, name, size) : -1;
}

int Driver::activeDeviceUids(const std::string& adapter, std::vector<std::string>* uids, uint32_t max) {
    Request hold(*this);
    OsView* v = osView();
    return v != nullptr ? v->activeDeviceUids(adapter.c_str(), uids, max) : -1;
}

int Driver::vpd83(const std::string& uid, uint8_t* page, uint32_t size) {
    Request hold(*this);
    OsView* v = osView();
    return v != nullptr ? v->vpd83(uid.c_str(), page, size) : -1;
}

int Driver::devicePaths(const std::string& uid, uint32_t* channels, uint32_t* targets, uint32_t* luns, uint32_t max) {
    Request hold(*this);
    OsView* v = osView();
    return v != nullptr ? v->devicePaths(uid.c_str(), channels, targets, luns, max) : -1;
}

int Driver::readDisk(const std::string& path, uint64_t offset, void* buffer, uint32_t size) {
    Request hold(*this);
    OsView* v = osView();
    return v != nullptr ? v->readDisk(path.c_str(), offset, buffer, size) : -1;
}

int Driver::diskIoctl(const std::string& path, uint32_t request, void* record) {
    Request hold(*this);
    OsView* v = osView();
    return v != nullptr ? v->diskIoctl(path.c_str(), request, record) : -2;
}

int Driver::rescan(const std::string& adapter) {
    Request hold(*this);
    OsView* v = osView();
    return v != nullptr ? v->rescan(adapter.c_str()) : -1;
}

int Driver::runTool(const char* road, const char* const* argv) {
    std::string line = std::string("tool ") + road;
    for (int i = 0; argv != nullptr && argv[i] != nullptr && i < 16; ++i) line += std::string(" ") + argv[i];
    traceLine(line + " refused");
    errno = ENOENT;
    return -1;
}

int Driver::inCos(int* value) {
    Request hold(*this);
    *value = 0;
    // Asked before any driver request, the answer does not open (or create) the state.
    if (!opened) return 0;
    OsView* v = osView();
    return v != nullptr ? v->inCos(value) : 0;
}

}  // namespace iocsim

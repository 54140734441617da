// A test platform whose storage calls, disk reads, links, rescans and disk requests the host's
// storage view answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/iocsim/OsView.h"

// Turns a test platform into one whose host-side answers come from `os`. It sits on top of
// whichever platform class is given as Base, and the members it does not override keep Base's
// behaviour. Each override passes its arguments on unchanged and gives back the view's answer as
// it is.
template <typename Base>
class OsViewPlatform : public Base {
public:
    // Starts as a view of an empty JSON object; a test that needs devices or disks puts its own
    // view here. It must never be null, because the overrides use it without a check.
    std::unique_ptr<iocsim::OsView> os{new iocsim::OsView(nlohmann::json::object())};

    int mapBusSlotFunc(uint32_t bus, uint32_t device, uint32_t function, char* name, uint32_t size) override {
        return os->mapBusSlotFunc(bus, device, function, name, size);
    }
    int activeDeviceUids(const char* adapter, std::vector<std::string>* uids, uint32_t max) override {
        return os->activeDeviceUids(adapter, uids, max);
    }
    int vpd83(const char* uid, uint8_t* page, uint32_t size) override { return os->vpd83(uid, page, size); }
    int devicePaths(const char* uid, uint32_t* channels, uint32_t* targets, uint32_t* luns, uint32_t max) override {
        return os->devicePaths(uid, channels, targets, luns, max);
    }
    int readDisk(const char* path, uint64_t offset, void* buffer, uint32_t size) override {
        return os->readDisk(path, offset, buffer, size);
    }
    int readLink(const char* path, char* buffer, uint32_t size) override { return os->readLink(path, buffer, size); }
    int rescanAdapter(const char* adapter) override { return os->rescan(adapter); }
    int diskIoctl(const char* path, uint32_t request, void* record) override {
        return os->diskIoctl(path, request, record);
    }
};

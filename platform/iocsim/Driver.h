// The simulated adapter driver: its control device and management interface over the simulated
// IOCs, the host's driver files, the busy and failure rules, the trace; state in its own file.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/iocsim/Ioc.h"
#include "platform/iocsim/OsView.h"
#include "platform/simcore/StateFile.h"
#include "platform/simcore/StateShape.h"

namespace iocsim {

using json = nlohmann::json;

// The most adapters a driver state holds.
const uint32_t kMaxAdapters = 16;

// The driver state's path: QXDRV_SIM_STATE, else qxdrvsim.json beside the RAID host's state.
std::string defaultDriverStatePath();
// The built-in driver host (DefaultDriverHost.cpp): an IT and an IR3 adapter on both roads.
json defaultDriverHost();
// Checks the document: every member of its shape, then what its members name; the fault text,
// or empty when valid.
std::string validateDriverHost(const json& state);
// The shape validateDriverHost holds the document to.
const simcore::Shape& driverHostShape();

// The buffers of an MPI record (reply, data in, data out by their 32-bit addresses and sizes) with
// the frame given.
Exchange exchangeOf(const uint8_t* record, const uint8_t* frame, uint32_t frameSize);

class Driver {
public:
    static Driver& instance();

    // Host files.
    bool exists(const std::string& path);
    int listDir(const std::string& path, char* names, uint32_t size);
    int readFile(const std::string& path, char* buffer, uint32_t size);
    int readLink(const std::string& path, char* buffer, uint32_t size);
    void systemName(char* sysname, char* release);
    void sleepMs(uint32_t ms);

    // Control device: a per-opener descriptor that becomes readable with news.
    int openDevice(const std::string& path);
    int ioctl(int fd, uint32_t request, void* record);
    int closeDevice(int fd);

    // Management interface.
    int mgmtInit(const void* signature, uint32_t* handle);
    int mgmtBegin(uint32_t handle);
    int mgmtInvoke(uint32_t handle, uint64_t callback, void* record);
    int mgmtDestroy(uint32_t handle);

    // The host's storage view of the adapters (the state's "osView"), each call traced.
    int mapBusSlotFunc(uint32_t bus, uint32_t device, uint32_t function, char* name, uint32_t size);
    int activeDeviceUids(const std::string& adapter, std::vector<std::string>* uids, uint32_t max);
    int vpd83(const std::string& uid, uint8_t* page, uint32_t size);
    int devicePaths(const std::string& uid, uint32_t* channels, uint32_t* targets, uint32_t* luns, uint32_t max);
    int readDisk(const std::string& path, uint64_t offset, void* buffer, uint32_t size);
    int diskIoctl(const std::string& path, uint32_t request, void* record);
    int rescan(const std::string& adapter);
    int inCos(int* value);
    // A program started on the host (road "popen" in the console OS, "VmkuserCompat_POpen" in the
    // user world): traced and refused, -1 with ENOENT; the simulated host runs no tools.
    int runTool(const char* road, const char* const* argv);

    // Writes back what changed and releases the state.
    void flush();
    // Why the driver answers no request: its state refused, or its lock not taken; empty while
    // its state stands.
    std::string refusal();

private:
    // One request under the driver's mutex. The state is taken at the first request and held
    // while a library keeps the control device or a management handle open; once the last of
    // them is closed it goes, and a request after that lets it go again when done.
    class Request {
    public:
        explicit Request(Driver& driver) : driver(driver), hold(driver.mutex) { ++driver.depth; }
        ~Request();
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

    private:
        Driver& driver;
        std::lock_guard<std::recursive_mutex> hold;
    };

    Driver();
    // Opens the state on first use; the lock is kept for the run.
    bool ready();
    json* adapterByIoc(uint32_t ioc);
    json* adapterByIndex(uint32_t index);
    // The errno of a matching busy or failure rule for a request to the adapter, or 0.
    int fault(const json& adapter, const char* road, const char* request);
    // Requests common to both roads, on the adapter's record; 0 or an errno.
    int driverRequest(json& adapter, const char* request, uint8_t* record, uint32_t size);
    int mpi(json& adapter, const uint8_t* record, const uint8_t* frame, uint32_t frameSize);
    // The IOC status a page or SCSI rule answers a request with; false when none matches.
    bool pageFault(const json& adapter, const uint8_t* frame, uint32_t frameSize, uint16_t* status);
    // The first page or SCSI rule that names the request, of the "shortReply" form or the status
    // form, with its "after" and "count" spent; null when none applies.
    json* requestRule(const json& adapter, const uint8_t* frame, uint32_t frameSize, bool shortForm);
    // Cuts the answer of a page or SCSI request that a matching "shortReply" rule names.
    void shortenReply(const json& adapter, const Exchange& x);
    // One request of either road on its adapter; inlineFrame: the MPI frame follows the record.
    int carry(json& adapter, const char* name, uint8_t* record, bool inlineFrame);
    // Applies the mutation rules that match the request: a device removed, the adapter reset.
    void mutate(json& adapter, const char* request);
    // The control-device descriptors become readable; a report of the events drains its own.
    void signalOpeners();
    void drainSignal(int fd);
    // Writes back what the request changed; false when a change of its own (not only a rule's
    // count) could not be written, which is then undone.
    bool keep();
    void traceLine(const std::string& line);
    // Whether QXDRV_SIM_TRACE names a file: the longer lines are built only then.
    bool tracing() const;
    // The storage view of the state now open, or null; under the lock.
    OsView* osView();
    // The by-id links' names, packed as listDir answers them.
    int listStorageDir(const std::string& path, char* names, uint32_t size);

    std::recursive_mutex mutex;
    uint32_t depth = 0;     // requests in progress (one calls another)
    bool sessions = false;  // the control device or a handle has been opened
    simcore::StateFile file;
    bool opened = false;
    bool changed = false;  // by the request itself
    bool moved = false;    // by a rule: a count spent, a mutation
    std::set<int> openers;
    std::set<uint32_t> handles;
    std::unique_ptr<OsView> view;
};

}  // namespace iocsim

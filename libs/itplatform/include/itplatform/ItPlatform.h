// The one road from the adapter libraries to the platform: control device, management
// interface, user-world calls, platform files and system services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ItPlatform {
public:
    virtual ~ItPlatform() {}

    // Control device.
    virtual bool deviceExists(const char* path) = 0;
    // A descriptor that becomes readable when the driver has news, or -1 with errno.
    virtual int openDevice(const char* path) = 0;
    // Why the run's last open of a device failed, in the platform's words; empty while none failed.
    virtual std::string openFailure() { return std::string(); }
    // 0, or -1 with errno.
    virtual int ioctlDevice(int fd, uint32_t request, void* record) = 0;
    virtual void closeDevice(int fd) = 0;
    // 1 readable, 0 time-out, -1 failure with errno; revents gets the returned events. A negative
    // time-out waits without a limit.
    virtual int pollDevice(int fd, int timeoutMs, short* revents) = 0;

    // Management interface; each false or non-zero when the interface is not there.
    virtual bool hasManagement() = 0;
    virtual int nameInitialize(char* name32, const char* text) = 0;
    virtual int nameFormat(char* name32, const char* text, uint32_t number) = 0;
    virtual int mgmtInit(void* signature, uint32_t* handle) = 0;
    virtual int mgmtBegin(uint32_t handle) = 0;
    // 0 on completion; non-zero with errno set.
    virtual int mgmtInvoke(uint32_t handle, uint64_t callbackId, void* record) = 0;
    virtual int mgmtDestroy(uint32_t handle) = 0;

    // User world.
    virtual int inCos(int* inCos) = 0;
    // Runs the program at path with the words (no shell), its output readable on *fd: in the
    // console OS as its popen does, else through the user world's VmkuserCompat_POpen.
    virtual int pOpen(const std::vector<std::string>& words, bool inCos, int* fd, int* child) = 0;
    virtual int pClose(int fd, int child) = 0;
    virtual int readFd(int fd, void* buffer, uint32_t size) = 0;
    virtual int rescanAdapter(const char* adapter) = 0;
    virtual int mapBusSlotFunc(uint32_t bus, uint32_t device, uint32_t function, char* name, uint32_t size) = 0;
    virtual int activeDeviceUids(const char* adapter, std::vector<std::string>* uids, uint32_t max) = 0;
    virtual int vpd83(const char* uid, uint8_t* page, uint32_t size) = 0;
    virtual std::string statusText(int status) = 0;
    // The device's paths: channel, target and LUN of each, at most max; the number, or -1.
    virtual int devicePaths(const char*, uint32_t*, uint32_t*, uint32_t*, uint32_t) { return -1; }
    // Up to size bytes of a disk device node from offset; the number read, or -1.
    virtual int readDisk(const char*, uint64_t, void*, uint32_t) { return -1; }
    // A control request to a disk device node opened read-only: 0; kDiskRequestFailed; or
    // kDiskNotOpened when the node cannot be opened.
    enum : int { kDiskRequestFailed = -1, kDiskNotOpened = -2 };
    virtual int diskIoctl(const char*, uint32_t, void*) { return kDiskNotOpened; }

    // Platform files.
    virtual bool exists(const char* path) = 0;
    // The folder's entries in alphabetical order; false when it cannot be read.
    virtual bool listDir(const char* path, std::vector<std::string>* names) = 0;
    // At most size bytes; the number read, or -1.
    virtual int readFile(const char* path, char* buffer, uint32_t size) = 0;
    // The link's text in buffer (NUL-terminated, at most size - 1 bytes); its length or -1.
    virtual int readLink(const char* path, char* buffer, uint32_t size) = 0;

    // System.
    virtual int uname(std::string* sysname, std::string* release) = 0;
    virtual uint32_t pid() = 0;
    // Milliseconds of a monotonic clock.
    virtual uint64_t nowMs() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
};

// The platform of this process: the one installed, else the product platform.
ItPlatform* itPlatform();
// Installs a platform (tests); null goes back to the product platform. Answers the previous one.
ItPlatform* installItPlatform(ItPlatform* platform);

// The platform's own paths; the libraries name them only through these.
namespace itpaths {
const char kControlDevice[] = "/dev/rvx3ctl";
const char kProcScsiFolder[] = "/proc/scsi/rvxscsih";
const char kEsxMarker[] = "/etc/vmware";
const char kPciTool[] = "/usr/libexec/pci-info";
const char kWhichTool[] = "/bin/which";
// OS device nodes: by-id links, nodes by device UID, and the nodes the links name.
const char kDiskByIdFolder[] = "/dev/disk/by-id";
const char kDisksFolder[] = "/dev/disks";
const char kDeviceFolder[] = "/dev";
// The nodes of SCSI disks: the prefix and one or two letters.
const char kScsiDiskPrefix[] = "/dev/sd";
// Where a platform tool is looked for, never through a search path.
const char* const kToolFolders[] = {"/usr/libexec", "/usr/lib/vmware/bin", "/bin", "/sbin", "/usr/bin", "/usr/sbin"};
// Whether path names the tool in one of the platform's tool folders.
inline bool isToolPath(const std::string& path, const std::string& tool) {
    for (const char* folder : kToolFolders)
        if (path == std::string(folder) + "/" + tool) return true;
    return false;
}
}  // namespace itpaths

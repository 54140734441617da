// libqxesxsim.so: the hypervisor's management and user-world names, and the host port, over the
// simulated driver. Loaded by the program only when the system's own libraries are absent.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/EsxAbi.h"
#include "platform/iocsim/Driver.h"

#define QX_EXPORT extern "C" __attribute__((visibility("default")))

using iocsim::Driver;

namespace {

// `text` then `number` in decimal into `out` of `size` bytes, cut and ended as snprintf cuts and
// ends them; the length they take uncut.
int textAndNumber(char* out, size_t size, const char* text, int number) {
    char digits[12];
    size_t count = 0;
    uint32_t rest = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (number < 0) digits[count++] = '-';
    const size_t whole = std::strlen(text) + count;
    size_t at = 0;
    for (const char* c = text; *c != '\0' && at + 1 < size; ++c) out[at++] = *c;
    while (count > 0 && at + 1 < size) out[at++] = digits[--count];
    if (size > 0) out[at] = '\0';
    return static_cast<int>(whole);
}

int exists(const char* path) { return path != nullptr && Driver::instance().exists(path) ? 1 : 0; }
int openDevice(const char* path) { return path != nullptr ? Driver::instance().openDevice(path) : -1; }
int ioctlDevice(int fd, uint32_t request, void* record) { return Driver::instance().ioctl(fd, request, record); }
int closeDevice(int fd) { return Driver::instance().closeDevice(fd); }
int listDir(const char* path, char* names, uint32_t size) {
    return path != nullptr && names != nullptr ? Driver::instance().listDir(path, names, size) : -1;
}
int readFile(const char* path, char* buffer, uint32_t size) {
    return path != nullptr && buffer != nullptr ? Driver::instance().readFile(path, buffer, size) : -1;
}
int readLink(const char* path, char* buffer, uint32_t size) {
    return path != nullptr && buffer != nullptr ? Driver::instance().readLink(path, buffer, size) : -1;
}
int systemName(char* sysname, char* release) {
    Driver::instance().systemName(sysname, release);
    return 0;
}
void sleepMs(uint32_t ms) { Driver::instance().sleepMs(ms); }
int readDisk(const char* path, uint64_t offset, void* buffer, uint32_t size) {
    return path != nullptr && buffer != nullptr ? Driver::instance().readDisk(path, offset, buffer, size) : -1;
}

int diskIoctl(const char* path, uint32_t request, void* record) {
    return path != nullptr && record != nullptr ? Driver::instance().diskIoctl(path, request, record) : -2;
}

int consolePopen(const char* const* argv, int*, int*) { return Driver::instance().runTool("popen", argv); }

int refusal(char* text, uint32_t size) {
    if (text == nullptr || size == 0) return 0;
    const std::string why = Driver::instance().refusal();
    const size_t n = why.size() < size - 1 ? why.size() : size - 1;
    std::memcpy(text, why.data(), n);
    text[n] = '\0';
    return static_cast<int>(n);
}

const QxHostPort kPort = {kQxHostPortVersion, exists,     openDevice, ioctlDevice, closeDevice, listDir,      readFile,
                          readLink,           systemName, sleepMs,    readDisk,    diskIoctl,   consolePopen, refusal};

// The storage calls' statuses: 0 success, anything else a failure.
const int kStorageFailure = 0x0BAD0001;

void freeAll(char** list, uint32_t count) {
    if (list == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) std::free(list[i]);
    std::free(list);
}

// A run that ends keeps what it changed.
struct Flush {
    ~Flush() { Driver::instance().flush(); }
} flushAtExit;

}  // namespace

QX_EXPORT const QxHostPort* qxesxsim_host_port_v1() { return &kPort; }

QX_EXPORT int vmk_NameInitialize(vmk_Name* name, const char* text) {
    if (name == nullptr || text == nullptr) return -1;
    const size_t n = strnlen(text, sizeof(name->string) - 1);
    std::memcpy(name->string, text, n);
    name->string[n] = '\0';
    return 0;
}

QX_EXPORT int vmk_NameFormat(vmk_Name* name, const char* format, ...) {
    if (name == nullptr || format == nullptr) return -1;
    va_list ap;
    va_start(ap, format);
    int n;
    if (std::strcmp(format, "%s%d") == 0) {
        // The libraries' interface names, a thousand a discovery: a text and a number, as the
        // general formatter writes them.
        const char* text = va_arg(ap, const char*);
        const int number = va_arg(ap, int);
        n = text != nullptr ? textAndNumber(name->string, sizeof(name->string), text, number) : -1;
    } else {
        n = std::vsnprintf(name->string, sizeof(name->string), format, ap);
    }
    va_end(ap);
    return n < 0 || static_cast<size_t>(n) >= sizeof(name->string) ? -1 : 0;
}

QX_EXPORT int vmk_MgmtUserInit(void* signature, uint64_t, uint32_t, uint32_t* handle) {
    return Driver::instance().mgmtInit(signature, handle);
}

QX_EXPORT int vmk_MgmtUserBegin(uint32_t handle) { return Driver::instance().mgmtBegin(handle); }

QX_EXPORT int vmk_MgmtUserCallbackInvokeInt(uint32_t handle, uint64_t, uint64_t callbackId, uint32_t argCount,
                                            void* record) {
    if (argCount != 1) {
        errno = EINVAL;
        return -1;
    }
    return Driver::instance().mgmtInvoke(handle, callbackId, record);
}

QX_EXPORT int vmk_MgmtUserDestroy(uint32_t handle) { return Driver::instance().mgmtDestroy(handle); }

QX_EXPORT int VmkuserCompat_InCOS(int* inCos) {
    if (inCos == nullptr) return -1;
    return Driver::instance().inCos(inCos);
}

// The simulated host runs no platform tools.
QX_EXPORT int VmkuserCompat_POpen(const char* const* argv, int*, int*) {
    return Driver::instance().runTool("VmkuserCompat_POpen", argv);
}

QX_EXPORT int VmkuserCompat_PClose(int, int) { return -1; }

QX_EXPORT const char* VmkuserStatus_CodeToString(int status) { return status == 0 ? "Success" : "Failure"; }

QX_EXPORT int VmkuserCompat_RescanVmkernelHba(const char* adapter) {
    return adapter != nullptr && Driver::instance().rescan(adapter) == 0 ? 0 : kStorageFailure;
}

QX_EXPORT int VmkuserStorage_MapBusSlotFuncToVmkernelAdapterIdentifier(uint32_t bus, uint32_t device, uint32_t function,
                                                                       char* name, uint32_t size) {
    if (name == nullptr) return kStorageFailure;
    return Driver::instance().mapBusSlotFunc(bus, device, function, name, size) == 0 ? 0 : kStorageFailure;
}

// The list and each UID are heap copies, released by VmkuserStorage_FreeDeviceUIDs.
QX_EXPORT int VmkuserStorage_GetActiveDeviceUIDsFromVmkernelAdapterIdentifier(const char* adapter, char*** uids,
                                                                              uint32_t max, int32_t* count) {
    if (adapter == nullptr || uids == nullptr || count == nullptr) return kStorageFailure;
    *uids = nullptr;
    *count = 0;
    std::vector<std::string> list;
    if (Driver::instance().activeDeviceUids(adapter, &list, max) != 0) return kStorageFailure;
    if (list.empty()) return 0;
    char** out = static_cast<char**>(std::calloc(list.size(), sizeof(char*)));
    if (out == nullptr) return kStorageFailure;
    for (size_t i = 0; i < list.size(); ++i) {
        out[i] = strdup(list[i].c_str());
        if (out[i] == nullptr) {
            freeAll(out, static_cast<uint32_t>(i));
            return kStorageFailure;
        }
    }
    *uids = out;
    *count = static_cast<int32_t>(list.size());
    return 0;
}

QX_EXPORT void VmkuserStorage_FreeDeviceUIDs(char** uids, int32_t count) {
    freeAll(uids, count > 0 ? static_cast<uint32_t>(count) : 0);
}

QX_EXPORT int VmkuserStorage_GetVPD83ForVmkernelDeviceUID(const char* uid, uint8_t** page, uint32_t size) {
    if (uid == nullptr || page == nullptr || *page == nullptr) return kStorageFailure;
    return Driver::instance().vpd83(uid, *page, size) == 0 ? 0 : kStorageFailure;
}

// Each path name is a heap copy the caller releases.
QX_EXPORT int VmkuserStorage_GetAllChannelsTargetsLunsForVmkernelDeviceUID(const char* uid, char** paths,
                                                                           uint32_t* channels, uint32_t* targets,
                                                                           uint32_t* luns, uint32_t max,
                                                                           uint32_t* count) {
    if (uid == nullptr || paths == nullptr || channels == nullptr || targets == nullptr || luns == nullptr ||
        count == nullptr)
        return kStorageFailure;
    *count = 0;
    int n = Driver::instance().devicePaths(uid, channels, targets, luns, max);
    if (n < 0) return kStorageFailure;
    for (int i = 0; i < n; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "C%u:T%u:L%u", channels[i], targets[i], luns[i]);
        paths[i] = strdup(name);
    }
    *count = static_cast<uint32_t>(n);
    return 0;
}

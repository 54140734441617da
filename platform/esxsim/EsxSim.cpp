// libqxesxsim.so: the hypervisor's management and user-world names, and the host port, over the
// simulated driver. Loaded by the program only when the system's own libraries are absent.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "firmware/EsxAbi.h"
#include "platform/iocsim/Driver.h"

#define QX_EXPORT extern "C" __attribute__((visibility("default")))

using iocsim::Driver;

namespace {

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

const QxHostPort kPort = {kQxHostPortVersion, exists,   openDevice, ioctlDevice, closeDevice, listDir,
                          readFile,           readLink, systemName, sleepMs};

// A run that ends keeps what it changed.
struct Flush {
    ~Flush() { Driver::instance().flush(); }
} flushAtExit;

}  // namespace

QX_EXPORT const QxHostPort* qxesxsim_host_port_v1() { return &kPort; }

QX_EXPORT int vmk_NameInitialize(vmk_Name* name, const char* text) {
    if (name == nullptr || text == nullptr) return -1;
    std::snprintf(name->string, sizeof(name->string), "%s", text);
    return 0;
}

QX_EXPORT int vmk_NameFormat(vmk_Name* name, const char* format, ...) {
    if (name == nullptr || format == nullptr) return -1;
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(name->string, sizeof(name->string), format, ap);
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
    *inCos = 0;
    return 0;
}

// The simulated host runs no platform tools.
QX_EXPORT int VmkuserCompat_POpen(const char* const*, int*, int*) {
    errno = ENOENT;
    return -1;
}

QX_EXPORT int VmkuserCompat_PClose(int, int) { return -1; }

QX_EXPORT const char* VmkuserStatus_CodeToString(int status) { return status == 0 ? "Success" : "Failure"; }

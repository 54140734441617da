// The hypervisor's user-world interfaces as the program binds them at run time, and the
// host port of the simulated driver library: shared by the program and the stand-in.
#pragma once

#include <cstdint>

// Management interface.
struct vmk_Name {
    char string[32];
};

typedef int (*vmk_NameInitializeFn)(vmk_Name* name, const char* text);
typedef int (*vmk_NameFormatFn)(vmk_Name* name, const char* format, ...);
// signature: the interface signature record (version, name, vendor, callbacks).
typedef int (*vmk_MgmtUserInitFn)(void* signature, uint64_t cookie, uint32_t flags, uint32_t* handle);
typedef int (*vmk_MgmtUserBeginFn)(uint32_t handle);
// 0 on completion; non-zero with errno set on failure.
typedef int (*vmk_MgmtUserCallbackInvokeIntFn)(uint32_t handle, uint64_t instanceId, uint64_t callbackId,
                                               uint32_t argCount, void* record);
typedef int (*vmk_MgmtUserDestroyFn)(uint32_t handle);

// User-world compatibility and storage calls; 0 is success.
typedef int (*VmkuserCompat_InCOSFn)(int* inCos);
// Runs argv[0] with the given words (no shell); the child's standard output is readable on *fd.
typedef int (*VmkuserCompat_POpenFn)(const char* const* argv, int* fd, int* child);
typedef int (*VmkuserCompat_PCloseFn)(int fd, int child);
typedef int (*VmkuserCompat_RescanVmkernelHbaFn)(const char* adapter);
typedef int (*VmkuserStorage_MapBusSlotFuncToVmkernelAdapterIdentifierFn)(uint32_t bus, uint32_t device,
                                                                          uint32_t function, char* name, uint32_t size);
// *uids is released with VmkuserStorage_FreeDeviceUIDs.
typedef int (*VmkuserStorage_GetActiveDeviceUIDsFromVmkernelAdapterIdentifierFn)(const char* adapter, char*** uids,
                                                                                 uint32_t max, int32_t* count);
typedef void (*VmkuserStorage_FreeDeviceUIDsFn)(char** uids, int32_t count);
// *page: the caller's buffer of at least size bytes, which the call fills.
typedef int (*VmkuserStorage_GetVPD83ForVmkernelDeviceUIDFn)(const char* uid, uint8_t** page, uint32_t size);
// paths[i]: a path name the caller releases with free().
typedef int (*VmkuserStorage_GetAllChannelsTargetsLunsForVmkernelDeviceUIDFn)(const char* uid, char** paths,
                                                                              uint32_t* channels, uint32_t* targets,
                                                                              uint32_t* luns, uint32_t max,
                                                                              uint32_t* count);
typedef const char* (*VmkuserStatus_CodeToStringFn)(int status);

// The host port: what a simulated host answers in place of the operating system's device
// node, files and identity. Exported by the stand-in as kQxHostPortSymbol.
const uint32_t kQxHostPortVersion = 5;
#define QX_HOST_PORT_SYMBOL "qxesxsim_host_port_v1"

struct QxHostPort {
    uint32_t version;  // kQxHostPortVersion
    // 1 when the path names something on the host.
    int (*exists)(const char* path);
    // A pollable descriptor, or -1 with errno.
    int (*openDevice)(const char* path);
    // 0, or -1 with errno (EAGAIN while the driver is busy).
    int (*ioctlDevice)(int fd, uint32_t request, void* record);
    int (*closeDevice)(int fd);
    // The entries of a folder as NUL-terminated names one after another, at most size bytes;
    // the number of entries, or -1.
    int (*listDir)(const char* path, char* names, uint32_t size);
    // At most size bytes of a file; the number read, or -1.
    int (*readFile)(const char* path, char* buffer, uint32_t size);
    // The link's text, at most size - 1 bytes and NUL-terminated; its length, or -1.
    int (*readLink)(const char* path, char* buffer, uint32_t size);
    // System name and release, each at most 64 characters.
    int (*uname)(char* sysname, char* release);
    void (*sleepMs)(uint32_t ms);
    // Up to size bytes of a disk node from offset; the number read, or -1.
    int (*readDisk)(const char* path, uint64_t offset, void* buffer, uint32_t size);
    // A control request to a disk node: 0, -1 when it fails, -2 when the node cannot be opened.
    // SCSI_IOCTL_GET_IDLUN (0x5382) fills 8 bytes; SCSI_IOCTL_SEND_COMMAND (1) takes a record of
    // at most 256 bytes: u32 input length, u32 output length, the CDB, the output from byte 8.
    int (*diskIoctl)(const char* path, uint32_t request, void* record);
    // Starts a program of the console OS (argv[0] its path, the list null-terminated), its output
    // readable on *fd: 0, or -1 with errno.
    int (*popen)(const char* const* argv, int* fd, int* child);
    // Why the driver refuses every request (its state refused, or taken by another run), at most
    // size - 1 bytes and NUL-terminated; its length, 0 while the driver answers.
    int (*refusal)(char* text, uint32_t size);
};

typedef const QxHostPort* (*QxHostPortFn)();

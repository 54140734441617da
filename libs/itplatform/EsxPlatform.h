// The product platform: the hypervisor's management and user-world libraries bound at run
// time, the driver's control device and the host's files.
#pragma once

#include <string>

#include "firmware/EsxAbi.h"
#include "itplatform/ItPlatform.h"

class EsxPlatform : public ItPlatform {
public:
    // Where the platform's names come from.
    enum Source { kNone, kSystem, kSimulated };

    static EsxPlatform* getInstance();

    // The system's libvmkmgmt.so / libvmkuser.so.0 when either exists; only when neither does,
    // libqxesxsim.so from the running program's own folder, if it passes the checks of
    // base/LoadableFile.h; a refused simulator is named on standard error with the reason.
    void bind();
    Source getSource() const { return source; }

    bool deviceExists(const char* path) override;
    int openDevice(const char* path) override;
    std::string openFailure() override { return openFault; }
    int ioctlDevice(int fd, uint32_t request, void* record) override;
    void closeDevice(int fd) override;
    int pollDevice(int fd, int timeoutMs, short* revents) override;

    bool hasManagement() override;
    int nameInitialize(char* name32, const char* text) override;
    int nameFormat(char* name32, const char* text, uint32_t number) override;
    int mgmtInit(void* signature, uint32_t* handle) override;
    int mgmtBegin(uint32_t handle) override;
    int mgmtInvoke(uint32_t handle, uint64_t callbackId, void* record) override;
    int mgmtDestroy(uint32_t handle) override;

    int inCos(int* inCos) override;
    int pOpen(const std::vector<std::string>& words, bool inCos, int* fd, int* child) override;
    int pClose(int fd, int child) override;
    int readFd(int fd, void* buffer, uint32_t size) override;
    int rescanAdapter(const char* adapter) override;
    int mapBusSlotFunc(uint32_t bus, uint32_t device, uint32_t function, char* name, uint32_t size) override;
    int activeDeviceUids(const char* adapter, std::vector<std::string>* uids, uint32_t max) override;
    int vpd83(const char* uid, uint8_t* page, uint32_t size) override;
    std::string statusText(int status) override;
    int devicePaths(const char* uid, uint32_t* channels, uint32_t* targets, uint32_t* luns, uint32_t max) override;
    int readDisk(const char* path, uint64_t offset, void* buffer, uint32_t size) override;
    int diskIoctl(const char* path, uint32_t request, void* record) override;

    bool exists(const char* path) override;
    bool listDir(const char* path, std::vector<std::string>* names) override;
    int readFile(const char* path, char* buffer, uint32_t size) override;
    int readLink(const char* path, char* buffer, uint32_t size) override;

    int uname(std::string* sysname, std::string* release) override;
    uint32_t pid() override;
    uint64_t nowMs() override;
    void sleepMs(uint32_t ms) override;

private:
    EsxPlatform() {}
    void bindNames(void* mgmt, void* user);

    bool bound = false;
    Source source = kNone;
    const QxHostPort* port = nullptr;
    std::vector<int> userWorldFds;  // descriptors of the user-world process helper
    std::string openFault;

    vmk_NameInitializeFn nameInitializeFn = nullptr;
    vmk_NameFormatFn nameFormatFn = nullptr;
    vmk_MgmtUserInitFn mgmtInitFn = nullptr;
    vmk_MgmtUserBeginFn mgmtBeginFn = nullptr;
    vmk_MgmtUserCallbackInvokeIntFn mgmtInvokeFn = nullptr;
    vmk_MgmtUserDestroyFn mgmtDestroyFn = nullptr;
    VmkuserCompat_InCOSFn inCosFn = nullptr;
    VmkuserCompat_POpenFn pOpenFn = nullptr;
    VmkuserCompat_PCloseFn pCloseFn = nullptr;
    VmkuserCompat_RescanVmkernelHbaFn rescanFn = nullptr;
    VmkuserStorage_MapBusSlotFuncToVmkernelAdapterIdentifierFn mapFn = nullptr;
    VmkuserStorage_GetActiveDeviceUIDsFromVmkernelAdapterIdentifierFn uidsFn = nullptr;
    VmkuserStorage_FreeDeviceUIDsFn freeUidsFn = nullptr;
    VmkuserStorage_GetVPD83ForVmkernelDeviceUIDFn vpdFn = nullptr;
    VmkuserStatus_CodeToStringFn statusFn = nullptr;
    VmkuserStorage_GetAllChannelsTargetsLunsForVmkernelDeviceUIDFn pathsFn = nullptr;
};

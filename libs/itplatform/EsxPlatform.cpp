// The product platform: names bound from the system's libraries, or from the simulator
// beside the program when the system has none.
#include "libs/itplatform/EsxPlatform.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/LoadableFile.h"

extern char** environ;

namespace {

ItPlatform* installed = nullptr;

// Fixed system folders; the library search path of the environment is not consulted.
const char* const kSystemFolders[] = {"/lib", "/usr/lib"};
const char kMgmtLibrary[] = "libvmkmgmt.so";
const char kUserLibrary[] = "libvmkuser.so.0";
const char kSimulator[] = "libqxesxsim.so";
const uint32_t kVpdBufferSize = 1024;

bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string systemLibrary(const char* name) {
    for (const char* folder : kSystemFolders) {
        std::string path = std::string(folder) + "/" + name;
        if (isRegularFile(path)) return path;
    }
    return std::string();
}

// The running program's folder; empty when it cannot be read.
std::string programFolder() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return std::string();
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return std::string();
    *slash = '\0';
    return path[0] != '\0' ? path : "/";
}

template <typename F>
void bindName(void* library, const char* name, F* fn) {
    if (library != nullptr && *fn == nullptr) *fn = reinterpret_cast<F>(dlsym(library, name));
}

}  // namespace

ItPlatform* itPlatform() {
    if (installed != nullptr) return installed;
    EsxPlatform* esx = EsxPlatform::getInstance();
    esx->bind();
    return esx;
}

ItPlatform* installItPlatform(ItPlatform* platform) {
    ItPlatform* previous = installed;
    installed = platform;
    return previous;
}

EsxPlatform* EsxPlatform::getInstance() {
    // Never destroyed: the library's own clean-up at process end still reaches the platform.
    static EsxPlatform* instance = new EsxPlatform();
    return instance;
}

void EsxPlatform::bindNames(void* mgmt, void* user) {
    bindName(mgmt, "vmk_NameInitialize", &nameInitializeFn);
    bindName(mgmt, "vmk_NameFormat", &nameFormatFn);
    bindName(mgmt, "vmk_MgmtUserInit", &mgmtInitFn);
    bindName(mgmt, "vmk_MgmtUserBegin", &mgmtBeginFn);
    bindName(mgmt, "vmk_MgmtUserCallbackInvokeInt", &mgmtInvokeFn);
    bindName(mgmt, "vmk_MgmtUserDestroy", &mgmtDestroyFn);
    bindName(user, "VmkuserCompat_InCOS", &inCosFn);
    bindName(user, "VmkuserCompat_POpen", &pOpenFn);
    bindName(user, "VmkuserCompat_PClose", &pCloseFn);
    bindName(user, "VmkuserCompat_RescanVmkernelHba", &rescanFn);
    bindName(user, "VmkuserStorage_MapBusSlotFuncToVmkernelAdapterIdentifier", &mapFn);
    bindName(user, "VmkuserStorage_GetActiveDeviceUIDsFromVmkernelAdapterIdentifier", &uidsFn);
    bindName(user, "VmkuserStorage_FreeDeviceUIDs", &freeUidsFn);
    bindName(user, "VmkuserStorage_GetVPD83ForVmkernelDeviceUID", &vpdFn);
    bindName(user, "VmkuserStorage_GetAllChannelsTargetsLunsForVmkernelDeviceUID", &pathsFn);
    bindName(user, "VmkuserStatus_CodeToString", &statusFn);
}

void EsxPlatform::bind() {
    if (bound) return;
    bound = true;
    std::string mgmtPath = systemLibrary(kMgmtLibrary);
    std::string userPath = systemLibrary(kUserLibrary);
    if (!mgmtPath.empty() || !userPath.empty()) {
        // On a real host the system's libraries win; the simulator is never looked at.
        void* mgmt = mgmtPath.empty() ? nullptr : dlopen(mgmtPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        void* user = userPath.empty() ? nullptr : dlopen(userPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        bindNames(mgmt, user);
        source = kSystem;
        return;
    }
    std::string folder = programFolder();
    if (folder.empty()) return;
    std::string path = folder + (folder == "/" ? "" : "/") + kSimulator;
    std::string why;
    int fd = openLoadable(path, &why);
    if (fd < 0) {
        // A simulator that is not there is no refusal.
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 || errno != ENOENT)
            std::fprintf(stderr, "%s is not loaded: %s\n", path.c_str(), why.c_str());
        return;
    }
    // Loaded through the descriptor that was checked, so the file cannot be swapped in between.
    void* sim = dlopen(descriptorPath(fd).c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (sim == nullptr) {
        const char* reason = dlerror();
        std::fprintf(stderr, "%s is not loaded: %s\n", path.c_str(), reason != nullptr ? reason : "not a library");
        return;
    }
    QxHostPortFn portFn = reinterpret_cast<QxHostPortFn>(dlsym(sim, QX_HOST_PORT_SYMBOL));
    const QxHostPort* p = portFn != nullptr ? portFn() : nullptr;
    if (p == nullptr || p->version != kQxHostPortVersion) {
        dlclose(sim);
        return;
    }
    port = p;
    bindNames(sim, sim);
    source = kSimulated;
}

bool EsxPlatform::deviceExists(const char* path) { return exists(path); }

int EsxPlatform::openDevice(const char* path) {
    const int fd = port != nullptr ? port->openDevice(path) : ::open(path, O_RDWR | O_CLOEXEC);
    if (fd >= 0) return fd;
    const int error = errno;
    // The simulated driver says why it refuses; the system's answer is its error.
    char why[256] = {0};
    const int n = port != nullptr ? port->refusal(why, sizeof(why)) : 0;
    const bool said = n > 0 && static_cast<size_t>(n) < sizeof(why);
    openFault = said ? std::string(why, static_cast<size_t>(n)) : std::string(std::strerror(error));
    errno = error;
    return fd;
}

int EsxPlatform::ioctlDevice(int fd, uint32_t request, void* record) {
    if (port != nullptr) return port->ioctlDevice(fd, request, record);
    return ::ioctl(fd, static_cast<unsigned long>(request), record);
}

void EsxPlatform::closeDevice(int fd) {
    if (fd < 0) return;
    if (port != nullptr)
        port->closeDevice(fd);
    else
        ::close(fd);
}

int EsxPlatform::pollDevice(int fd, int timeoutMs, short* revents) {
    struct pollfd p = {fd, POLLIN, 0};
    int n = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (revents != nullptr) *revents = p.revents;
    return n;
}

bool EsxPlatform::hasManagement() { return mgmtInitFn != nullptr && mgmtInvokeFn != nullptr; }

int EsxPlatform::nameInitialize(char* name32, const char* text) {
    if (nameInitializeFn == nullptr) return -1;
    return nameInitializeFn(reinterpret_cast<vmk_Name*>(name32), text);
}

int EsxPlatform::nameFormat(char* name32, const char* text, uint32_t number) {
    if (nameFormatFn == nullptr) return -1;
    return nameFormatFn(reinterpret_cast<vmk_Name*>(name32), "%s%d", text, static_cast<int>(number));
}

int EsxPlatform::mgmtInit(void* signature, uint32_t* handle) {
    return mgmtInitFn != nullptr ? mgmtInitFn(signature, 0, 0, handle) : -1;
}

int EsxPlatform::mgmtBegin(uint32_t handle) { return mgmtBeginFn != nullptr ? mgmtBeginFn(handle) : -1; }

int EsxPlatform::mgmtInvoke(uint32_t handle, uint64_t callbackId, void* record) {
    if (mgmtInvokeFn == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return mgmtInvokeFn(handle, 0, callbackId, 1, record);
}

int EsxPlatform::mgmtDestroy(uint32_t handle) { return mgmtDestroyFn != nullptr ? mgmtDestroyFn(handle) : -1; }

int EsxPlatform::inCos(int* value) {
    if (inCosFn == nullptr) return -1;
    return inCosFn(value);
}

int EsxPlatform::pOpen(const std::vector<std::string>& words, bool inCos, int* fd, int* child) {
    if (words.empty() || words.size() > 16) return -1;
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    if (!inCos && pOpenFn != nullptr) {
        int rc = pOpenFn(argv.data(), fd, child);
        if (rc == 0) userWorldFds.push_back(*fd);
        return rc;
    }
    // A simulated host answers for its own console OS: nothing starts on this machine.
    if (port != nullptr) {
        if (port->popen != nullptr) return port->popen(argv.data(), fd, child);
        errno = ENOENT;
        return -1;
    }
    // In the console OS, or without the user-world call: spawned directly, never through a shell.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    *fd = pipeFds[0];
    *child = static_cast<int>(pid);
    return 0;
}

int EsxPlatform::pClose(int fd, int child) {
    auto it = std::find(userWorldFds.begin(), userWorldFds.end(), fd);
    if (it != userWorldFds.end()) {
        userWorldFds.erase(it);
        if (pCloseFn != nullptr) return pCloseFn(fd, child);
    }
    ::close(fd);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int EsxPlatform::readFd(int fd, void* buffer, uint32_t size) {
    uint32_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, static_cast<char*>(buffer) + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<uint32_t>(n);
    }
    return static_cast<int>(got);
}

int EsxPlatform::rescanAdapter(const char* adapter) { return rescanFn != nullptr ? rescanFn(adapter) : -1; }

int EsxPlatform::mapBusSlotFunc(uint32_t bus, uint32_t device, uint32_t function, char* name, uint32_t size) {
    return mapFn != nullptr ? mapFn(bus, device, function, name, size) : -1;
}

int EsxPlatform::activeDeviceUids(const char* adapter, std::vector<std::string>* uids, uint32_t max) {
    if (uidsFn == nullptr) return -1;
    char** list = nullptr;
    int32_t count = 0;
    int rc = uidsFn(adapter, &list, max, &count);
    if (rc != 0) return rc;
    for (int32_t i = 0; list != nullptr && i < count && static_cast<uint32_t>(i) < max; ++i)
        if (list[i] != nullptr) uids->push_back(list[i]);
    if (freeUidsFn != nullptr && list != nullptr) freeUidsFn(list, count);
    return 0;
}

int EsxPlatform::vpd83(const char* uid, uint8_t* page, uint32_t size) {
    if (vpdFn == nullptr) return -1;
    // The call fills the buffer it is handed, at most its size.
    std::vector<uint8_t> buffer(kVpdBufferSize, 0);
    uint8_t* data = buffer.data();
    uint32_t n = std::min(size, kVpdBufferSize);
    int rc = vpdFn(uid, &data, n);
    if (rc == 0 && data != nullptr) std::memcpy(page, data, n);
    return rc;
}

int EsxPlatform::devicePaths(const char* uid, uint32_t* channels, uint32_t* targets, uint32_t* luns, uint32_t max) {
    if (pathsFn == nullptr || max == 0) return -1;
    std::vector<char*> names(max, nullptr);
    uint32_t count = 0;
    int rc = pathsFn(uid, names.data(), channels, targets, luns, max, &count);
    for (char* name : names) std::free(name);
    if (rc != 0) return -1;
    return static_cast<int>(std::min(count, max));
}

int EsxPlatform::readDisk(const char* path, uint64_t offset, void* buffer, uint32_t size) {
    if (port != nullptr) return port->readDisk(path, offset, buffer, size);
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) return -1;
    ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    ::close(fd);
    return n < 0 ? -1 : static_cast<int>(n);
}

int EsxPlatform::diskIoctl(const char* path, uint32_t request, void* record) {
    if (port != nullptr) return port->diskIoctl(path, request, record);
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kDiskNotOpened;
    int rc = ::ioctl(fd, request, record);
    ::close(fd);
    return rc == 0 ? 0 : kDiskRequestFailed;
}

std::string EsxPlatform::statusText(int status) {
    const char* text = statusFn != nullptr ? statusFn(status) : nullptr;
    return text != nullptr ? text : std::to_string(status);
}

bool EsxPlatform::exists(const char* path) {
    if (port != nullptr) return port->exists(path) == 1;
    struct stat st;
    return ::stat(path, &st) == 0;
}

bool EsxPlatform::listDir(const char* path, std::vector<std::string>* names) {
    names->clear();
    if (port != nullptr) {
        std::vector<char> buffer(65536);
        int count = port->listDir(path, buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (count < 0) return false;
        size_t at = 0;
        for (int i = 0; i < count && at < buffer.size(); ++i) {
            size_t len = strnlen(buffer.data() + at, buffer.size() - at);
            if (at + len >= buffer.size()) break;
            names->push_back(std::string(buffer.data() + at, len));
            at += len + 1;
        }
    } else {
        struct dirent** entries = nullptr;
        int n = ::scandir(path, &entries, nullptr, alphasort);
        if (n < 0) return false;
        for (int i = 0; i < n; ++i) {
            if (std::strcmp(entries[i]->d_name, ".") != 0 && std::strcmp(entries[i]->d_name, "..") != 0)
                names->push_back(entries[i]->d_name);
            free(entries[i]);
        }
        free(entries);
    }
    std::sort(names->begin(), names->end());
    return true;
}

int EsxPlatform::readFile(const char* path, char* buffer, uint32_t size) {
    if (port != nullptr) return port->readFile(path, buffer, size);
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int n = readFd(fd, buffer, size);
    ::close(fd);
    return n;
}

int EsxPlatform::readLink(const char* path, char* buffer, uint32_t size) {
    if (size == 0) return -1;
    if (port != nullptr) return port->readLink(path, buffer, size);
    ssize_t n = ::readlink(path, buffer, size - 1);
    if (n < 0) return -1;
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int EsxPlatform::uname(std::string* sysname, std::string* release) {
    if (port != nullptr) {
        char s[65] = {0}, r[65] = {0};
        if (port->uname(s, r) != 0) return -1;
        *sysname = std::string(s, strnlen(s, 64));
        *release = std::string(r, strnlen(r, 64));
        return 0;
    }
    struct utsname u;
    if (::uname(&u) != 0) return -1;
    *sysname = u.sysname;
    *release = u.release;
    return 0;
}

uint32_t EsxPlatform::pid() { return static_cast<uint32_t>(getpid()); }

uint64_t EsxPlatform::nowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void EsxPlatform::sleepMs(uint32_t ms) {
    if (port != nullptr) {
        port->sleepMs(ms);
        return;
    }
    struct timespec ts = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

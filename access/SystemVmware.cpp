// Operating-system services of the hypervisor's user world.
#include "access/SystemVmware.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "access/QuarrixMfiDp.h"
#include "base/LoadableFile.h"
#include "firmware/QxLibCmd.h"
#include "itplatform/ItPlatform.h"

namespace {
const char kInstallDir[] = "/opt/qen/ravcli";

// The running program's folder; empty when it cannot be read. Never the working
// directory: the program runs as root, and a library planted there would run with its rights.
std::string executableDir() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return std::string();
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return std::string();
    *slash = '\0';
    return path;
}

// The library from the folder, loaded through the descriptor that passed the checks of
// base/LoadableFile.h; null with the reason in *why ("" when the folder has no such file).
void* openIn(const std::string& dir, const char* stem, std::string* path, std::string* why) {
    why->clear();
    if (dir.empty()) return nullptr;
    *path = dir + (dir == "/" ? "" : "/") + "lib" + stem + ".so";
    if (path->size() >= PATH_MAX) return nullptr;
    struct stat st;
    if (lstat(path->c_str(), &st) != 0 && errno == ENOENT) return nullptr;
    int fd = openLoadable(*path, why);
    if (fd < 0) return nullptr;
    void* handle = dlopen(descriptorPath(fd).c_str(), RTLD_LAZY);
    close(fd);
    if (handle == nullptr) {
        const char* reason = dlerror();
        *why = reason != nullptr ? reason : "not a library";
    }
    return handle;
}

void copyText(char* out, const char* text, size_t textMax, size_t outSize) {
    size_t n = strnlen(text, textMax);
    if (n >= outSize) n = outSize - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

int32_t readDriverInfo(uint32_t libCtrlId, QxDriverInfo* info, bool* sent) {
    *sent = false;
    QuarrixMfiDp* provider = QuarrixMfiDp::getInstance();
    if (provider == nullptr) return 0;
    *sent = true;
    std::memset(info, 0, sizeof(*info));
    return provider->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_DRIVER_VER, libCtrlId, info, sizeof(*info));
}
}  // namespace

System* SystemVmware::getInstance() {
    static SystemVmware instance;
    return &instance;
}

SystemVmware::~SystemVmware() {}

void* SystemVmware::loadLibrary(const char* stem) {
    // Standard error, so the loader's reasons never break a JSON answer on standard output.
    bool refused = false;
    std::string path, why, lastPath;
    for (const std::string& dir : {std::string(kInstallDir), executableDir()}) {
        void* handle = openIn(dir, stem, &path, &why);
        if (handle != nullptr) return handle;
        if (!why.empty()) {
            std::fprintf(stderr, "%s is not loaded: %s\n", path.c_str(), why.c_str());
            refused = true;
        }
        if (!dir.empty()) lastPath = path;
    }
    if (!refused) std::fprintf(stderr, "%s is not loaded: %s\n", lastPath.c_str(), std::strerror(ENOENT));
    return nullptr;
}

int SystemVmware::unloadLibrary(void* handle) { return dlclose(handle); }

void* SystemVmware::getSymbol(void* handle, const char* name) { return dlsym(handle, name); }

void SystemVmware::logSystemEvent(int type, int, const char* message) {
    int priority;
    switch (type) {
        case 0:
            priority = LOG_INFO;
            break;
        case 1:
            priority = LOG_WARNING;
            break;
        case 2:
            priority = LOG_CRIT;
            break;
        case 3:
        case 4:
            priority = LOG_EMERG;
            break;
        default:
            priority = LOG_WARNING;
            break;
    }
    openlog("VX_MONITOR", LOG_PID, LOG_USER);
    syslog(priority, "%s", message);
    closelog();
}

// Through the platform seam, so the simulated host can shorten and count the waits.
unsigned int SystemVmware::sleepSeconds(unsigned int seconds) {
    const unsigned int maxSeconds = 0xFFFFFFFFu / 1000u;
    itPlatform()->sleepMs((seconds < maxSeconds ? seconds : maxSeconds) * 1000u);
    return 0;
}

std::string SystemVmware::getDefaultBinDir() { return "/usr/bin"; }

int SystemVmware::getIpAddress(uint8_t* out) {
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return -1;
    bool found = false;
    for (struct ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
        if (it->ifa_name != nullptr && std::strcmp(it->ifa_name, "lo") == 0) continue;
        const struct sockaddr_in* in = reinterpret_cast<const struct sockaddr_in*>(it->ifa_addr);
        std::memcpy(out, &in->sin_addr.s_addr, 4);
        found = true;
    }
    freeifaddrs(list);
    if (!found) {
        in_addr_t loopback = inet_addr("127.0.0.1");
        std::memcpy(out, &loopback, 4);
    }
    return 0;
}

std::string SystemVmware::getEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

int SystemVmware::getHostName(char* out) {
    struct utsname u;
    if (uname(&u) != 0) return -1;
    copyText(out, u.nodename, sizeof(u.nodename), kHostTextSize);
    return 0;
}

int SystemVmware::getOsNameAndRelease(char* out) {
    struct utsname u;
    if (uname(&u) != 0) return -1;
    std::string text = std::string(u.sysname) + " " + u.release;
    copyText(out, text.c_str(), text.size(), kHostTextSize);
    return 0;
}

int32_t SystemVmware::getDriverVersion(char* out, uint32_t libCtrlId) {
    QxDriverInfo info;
    bool sent;
    int32_t status = readDriverInfo(libCtrlId, &info, &sent);
    if (!sent || status != 0) return status;
    copyText(out, info.version, sizeof(info.version), kDriverTextSize);
    return 0;
}

int32_t SystemVmware::getDriverName(char* out, uint32_t libCtrlId) {
    QxDriverInfo info;
    bool sent;
    int32_t status = readDriverInfo(libCtrlId, &info, &sent);
    if (!sent || status != 0) return status;
    // The name may run into the version field when it lacks its NUL.
    copyText(out, info.name, sizeof(info) - offsetof(QxDriverInfo, name), kDriverTextSize);
    return 0;
}

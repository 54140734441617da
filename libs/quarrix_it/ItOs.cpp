// Operating-system services of the library, all through the platform seam.
#include "libs/quarrix_it/ItOs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPdInfo.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxDriveMap.h"
#include "qxcore/QxMutex.h"

namespace qxit {

namespace {
const char* const kProcFolder = itpaths::kProcScsiFolder;
}  // namespace

uint32_t QXInitMutex(pthread_mutex_t* mutex) {
    qxcore::MutexFailure failure = {0, 0};
    if (qxcore::InitRecursiveMutex(mutex, &failure) == 0) return QX_SUCCESS;
    QXLog(
        kLogError,
        failure.step == 1 ? "%s: pthread_mutexattr_init failed!! err 0x%x" : "%s: pthread_mutex_init failed!! err 0x%x",
        "QXInitMutex", static_cast<unsigned>(failure.error));
    return QX_ERR_MUTEX_INIT_FAILED;
}

static_assert(QX_ERR_MUTEX_ACQUIRE_FAILED == qxcore::kMutexAcquireFailed &&
                  QX_ERR_MUTEX_RELEASE_FAILED == qxcore::kMutexReleaseFailed &&
                  QX_ERR_MUTEX_DESTROY_FAILED == qxcore::kMutexDestroyFailed,
              "the shared mutex calls answer the library's own statuses");

void QXMsSleep(uint32_t ms) { itPlatform()->sleepMs(ms); }

namespace {
// The platform queries that fail; the walk's other steps have no lines here.
void logDriveMapLine(qxcore::DriveMapNote note, const char* line) {
    switch (note) {
        case qxcore::kNoteNoAddress:
        case qxcore::kNoteAdapterFailed:
        case qxcore::kNoteUidsFailed:
        case qxcore::kNoteVpdFailed:
        case qxcore::kNotePathsFailed:
            QXLog(kLogError, "%s: %s", "GetDriveMapInfoFunc", line);
            break;
        default:
            break;
    }
}
}  // namespace

uint32_t GetDriveMapInfoFunc(uint32_t ctrlId, uint8_t* map) {
    QXLog(kLogTrace, "%s: Entry", "GetDriveMapInfoFunc");
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    std::memset(map, 0, qxcore::kDriveMapSize);
    // The drives that belong to no volume, by device id and target.
    std::vector<std::pair<uint16_t, uint16_t>> drives;
    QX_IT_PD_INFO_S* list = PdCacheOfSlot(GetCtrlIndex(ctrlId))->m_pdInfo;
    for (QX_IT_PD_INFO_S* q = GetFirstPd(list, ctrl->m_count); q != nullptr; q = GetNextPd(list, ctrl->m_count, q))
        if (q->physDiskNum == 0xFF && q->volumeTargetId == 0xFFFF) drives.push_back({q->deviceId, q->targetId});
    std::vector<qxcore::DriveVpd> pages;
    for (const auto& d : drives) {
        qxcore::DriveVpd page;
        page.deviceId = d.first;
        std::memset(page.page, 0, sizeof(page.page));
        if (FireSCSIInquiry(ctrlId, d.second, qxcore::kDriveVpdSize, page.page, 0x83) == QX_SUCCESS)
            pages.push_back(page);
    }
    QXLog(kLogInfo, "%s: After FIRESCSI", "GetDriveMapInfoFunc");
    if (pages.empty()) {
        QXLog(kLogInfo, "%s: No VPD83 for any dev", "GetDriveMapInfoFunc");
        return QX_SUCCESS;
    }
    uint32_t rval = qxcore::MapOsDrives(itPlatform(), ctrl->pciBus, ctrl->pciDevice, ctrl->pciFunction, ctrl->m_portNum,
                                        pages, map, logDriveMapLine);
    QXLog(kLogTrace, "%s: Exit status=0x%x", "GetDriveMapInfoFunc", rval);
    return rval;
}

uint32_t qx_proc_get_host_no(uint32_t ctrlId, uint32_t* hostNumber) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    std::vector<std::string> names;
    if (!itPlatform()->listDir(kProcFolder, &names)) {
        QXLOG(kLogError, "scandir failed, errno 0x%x", 0u);
        return QX_ERR_INVALID_PARAMETER;
    }
    if (names.empty()) return QX_ERR_INVALID_PARAMETER;
    for (const std::string& name : names) {
        if (name.size() > 64) continue;
        std::string path = std::string(kProcFolder) + "/" + name;
        char text[257];
        int n = itPlatform()->readFile(path.c_str(), text, 256);
        if (n < 0) continue;
        text[n] = '\0';
        if (std::strstr(text, "ioc") == nullptr || std::strstr(text, "QenSAS") == nullptr || n < 4) {
            QXLOG(kLogInfo, "strstr failed");
            continue;
        }
        if (std::strtoul(text + 3, nullptr, 10) != ctrl->m_handle) {
            QXLOG(kLogInfo, "pCtrl->m_handle match failed");
            continue;
        }
        *hostNumber = static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 10));
        QXLOG(kLogInfo, "hostno 0x%x", *hostNumber);
        return QX_SUCCESS;
    }
    return QX_ERR_OS_FILE_FAILED;
}

int qx_get_kernel_version(uint32_t* major, uint32_t* minor) {
    std::string sysname, release;
    if (itPlatform()->uname(&sysname, &release) != 0) return -1;
    size_t dot = release.find('.');
    if (dot == std::string::npos) {
        QXLOG(kLogWarn, "qx_get_kernel_version: kernel version has no dots!!");
        return -1;
    }
    *major = static_cast<uint32_t>(std::strtoul(release.c_str(), nullptr, 10));
    *minor = static_cast<uint32_t>(std::strtoul(release.c_str() + dot + 1, nullptr, 10));
    QXLOG(kLogInfo, "%s, major: %i,  minor: %i", release.c_str(), static_cast<int>(*major), static_cast<int>(*minor));
    return 0;
}

int GetOSVersion(uint8_t* record) {
    std::string sysname, release;
    if (itPlatform()->uname(&sysname, &release) != 0) {
        QXLOG(kLogError, "uname failed, errno 0x%x", 0u);
    } else {
        std::memcpy(record + 12, sysname.c_str(), sysname.size() < 16 ? sysname.size() : 16);
    }
    uint32_t major = 0, minor = 0;
    if (qx_get_kernel_version(&major, &minor) == 0)
        std::snprintf(reinterpret_cast<char*>(record + 28), 12, "%u.%u", major, minor);
    QXLOG(kLogInfo, "osname %.16s, osversion %.12s", reinterpret_cast<char*>(record + 12),
          reinterpret_cast<char*>(record + 28));
    return 1;
}

std::string GetPathOfUtility(const char* name, uint32_t size) {
    int cos = 0;
    if (itPlatform()->inCos(&cos) != 0) {
        QXLOG(kLogError, "VmkuserCompat_InCOS failed!");
        return std::string();
    }
    // "which <name>", the name a word of its own: nothing reaches a shell.
    const std::string command = std::string("which ") + name;
    int fd = -1, child = -1;
    if (itPlatform()->pOpen({itpaths::kWhichTool, name}, cos != 0, &fd, &child) != 0) {
        if (cos != 0)
            QXLOG(kLogError, "popen call failed");
        else
            QXLOG(kLogError, "Failed to execute %s", command.c_str());
        return std::string();
    }
    std::vector<char> text(size + 1, '\0');
    const int n = itPlatform()->readFd(fd, text.data(), size);
    const int rc = itPlatform()->pClose(fd, child);
    if (n <= 0) {
        QXLOG(kLogError, "Failed to read from %s", command.c_str());
        return std::string();
    }
    if (rc != 0) {
        QXLOG(kLogError, "Failed to close %s (%0x%x)", command.c_str(), static_cast<unsigned>(rc), 0u);
        return std::string();
    }
    std::string path(text.data(), static_cast<size_t>(n));
    if (!path.empty() && path.back() == '\n') path.pop_back();
    // Only a full path is ever run.
    return !path.empty() && path[0] == '/' ? path : std::string();
}

bool ReadConfigSpaceFromTool(uint8_t bus, uint8_t device, uint8_t function, uint8_t* out, uint32_t length) {
    if (length > 256) length = 256;
    // Only the tool in a platform folder is run, whatever the search path says.
    std::string tool = GetPathOfUtility("pci-info", kUtilityPathSize);
    if (!itpaths::isToolPath(tool, "pci-info")) tool = itpaths::kPciTool;
    int cos = 0;
    if (itPlatform()->inCos(&cos) != 0) {
        QXLOG_AS("GetPCIInfoFunc", kLogError, "VmkuserCompat_InCOS failed!");
        return false;
    }
    // Fixed words: the numbers are formatted here, nothing reaches a shell.
    std::vector<std::string> words = {
        tool, "-b", std::to_string(bus), "-s", std::to_string(device), "-f", std::to_string(function), "-c"};
    int fd = -1, child = -1;
    if (itPlatform()->pOpen(words, cos != 0, &fd, &child) != 0) {
        QXLOG_AS("GetPCIInfoFunc", kLogError, "Failed to execute %s", tool.c_str());
        return false;
    }
    uint8_t space[256] = {0};
    int n = itPlatform()->readFd(fd, space, sizeof(space));
    int rc = itPlatform()->pClose(fd, child);
    if (rc != 0) return false;
    // A short output is no configuration space: none of it is used.
    if (n != static_cast<int>(sizeof(space))) {
        QXLOG_AS("GetPCIInfoFunc", kLogError, "Failed to read from %s", tool.c_str());
        return false;
    }
    std::memcpy(out, space, length);
    return true;
}

}  // namespace qxit

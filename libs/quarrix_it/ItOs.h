// Operating-system services of the library: mutexes, sleeps, the drive map, the adapter's SCSI host
// number, the operating system's name and version, and the PCI tool.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <string>

#include "qxcore/QxMutex.h"

namespace qxit {

// Recursive mutexes; library statuses.
uint32_t QXInitMutex(pthread_mutex_t* mutex);
using qxcore::QXAcquireMutex;
using qxcore::QXDestroyMutex;
using qxcore::QXReleaseMutex;

// Holds a library mutex for a scope; ok() tells whether it was taken.
class QXMutexHold {
public:
    explicit QXMutexHold(pthread_mutex_t* mutex) : m(mutex), status(QXAcquireMutex(mutex)) {}
    ~QXMutexHold() {
        if (status == 0) QXReleaseMutex(m);
    }
    QXMutexHold(const QXMutexHold&) = delete;
    QXMutexHold& operator=(const QXMutexHold&) = delete;
    bool ok() const { return status == 0; }
    uint32_t result() const { return status; }

private:
    pthread_mutex_t* m;
    uint32_t status;
};

void QXMsSleep(uint32_t ms);

// The operating system's drive map of the controller's drives outside volumes (a cleared
// qxcore::kDriveMapSize-byte record first): 0 also when nothing is mapped, 0x800A for an unknown
// controller, 0xFFFFFFFF when the platform's storage queries fail.
uint32_t GetDriveMapInfoFunc(uint32_t ctrlId, uint8_t* map);
// The adapter's SCSI host number from the driver's /proc folder.
uint32_t qx_proc_get_host_no(uint32_t ctrlId, uint32_t* hostNumber);
// 0, or -1 when the release has no dot.
int qx_get_kernel_version(uint32_t* major, uint32_t* minor);
// Operating-system name (bytes 12-27) and "major.minor" (bytes 28-39) of a 112-byte record.
int GetOSVersion(uint8_t* record);
// The full path of a program as "which" answers it (at most size bytes of its output, its newline
// cut), run through the platform; empty when it cannot be run or read, or answers no full path.
const uint32_t kUtilityPathSize = 256;
std::string GetPathOfUtility(const char* name, uint32_t size);
// Up to length (at most 256) bytes of the configuration space that the PCI tool prints; false on
// failure, also when the tool prints fewer than its 256 bytes.
bool ReadConfigSpaceFromTool(uint8_t bus, uint8_t device, uint8_t function, uint8_t* out, uint32_t length);

}  // namespace qxit

// The monitor threads: bounded waits, stop flags that stay set, joined when stopped.
#include "libs/quarrix_it/ItMonitor.h"

#include <poll.h>
#include <pthread.h>

#include <cerrno>

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_it/ItEnclosureFault.h"
#include "libs/quarrix_it/ItEvents.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"

namespace qxit {

namespace {

const uint32_t kEnclosureStepMs = 3000;
const uint32_t kEnclosureSweepSteps = 300;

bool signalRunning = false;
pthread_t signalThread;
bool enclosureRunning = false;
pthread_t enclosureThread;

void* vm_monitor(void*) {
    int fd = ghVastaDev;
    while (gQuitAEN == 0) {
        short revents = 0;
        int n = itPlatform()->pollDevice(fd, kMonitorPollMs, &revents);
        if (n < 0) {
            if (errno == EINTR) {
                QXLOG(kLogError, "poll interrupted continuing to poll");
                continue;
            }
            if (revents & (POLLERR | POLLHUP | POLLNVAL)) {
                QXLOG(kLogError, "poll error, halting thread...");
                break;
            }
            continue;
        }
        // A bounded wait that ends without news only looks at the stop flag again.
        if (n == 0) continue;
        if ((revents & POLLIN) != 0 && (revents & POLLHUP) == 0) {
            QXLOG(kLogError, "child has signalled. Check for AEN");
            RetrieveNewAens();
            QXLOG(kLogError, "After processing RetrieveNewAens()");
        } else {
            QXMsSleep(kMonitorPollMs);
        }
    }
    return nullptr;
}

// Sleeps one step in short slices so that a stop takes effect at once.
bool sleepStep(uint32_t ms) {
    for (uint32_t slept = 0; slept < ms; slept += kMonitorPollMs) {
        if (gQXExitEnclosureMonitor != 0) return false;
        QXMsSleep(kMonitorPollMs);
    }
    return gQXExitEnclosureMonitor == 0;
}

void* monitorEnclosureFault(void*) {
    uint32_t counter = 0;
    while (gQXExitEnclosureMonitor == 0) {
        if (counter > kEnclosureSweepSteps - 1) {
            EnclosureFaultSweep();
            counter = 0;
        } else {
            counter += 3;
        }
        if (!sleepStep(kEnclosureStepMs)) break;
    }
    return nullptr;
}

}  // namespace

uint32_t RegisterMonitorSignal() {
    QXLOG(kLogTrace, "Entry");
    int cos = 0;
    if (itPlatform()->inCos(&cos) != 0) return QX_ERR_THREAD_SETUP_FAILED;
    QXLOG(kLogTrace, "Register Hardware Dev");
    if (signalRunning) return QX_SUCCESS;
    gQuitAEN = 0;
    if (pthread_create(&signalThread, nullptr, vm_monitor, nullptr) != 0) {
        QXLOG(kLogError, "pthread_create failed");
        return QX_ERR_THREAD_SETUP_FAILED;
    }
    signalRunning = true;
    QXLOG(kLogTrace, "Exit");
    return QX_SUCCESS;
}

uint32_t setupEnclosureFaultMonitor() {
    if (enclosureRunning) return QX_SUCCESS;
    gQXExitEnclosureMonitor = 0;
    if (pthread_create(&enclosureThread, nullptr, monitorEnclosureFault, nullptr) != 0) {
        QXLOG(kLogError, "pthread_create failed");
        return QX_ERR_THREAD_SETUP_FAILED;
    }
    enclosureRunning = true;
    return QX_SUCCESS;
}

void CleanupAenHandler() {
    gQuitAEN = 1;
    gQXExitEnclosureMonitor = 1;
    QXLOG(kLogTrace, "Entry");
    if (signalRunning) {
        pthread_join(signalThread, nullptr);
        signalRunning = false;
    }
    if (enclosureRunning) {
        pthread_join(enclosureThread, nullptr);
        enclosureRunning = false;
    }
    QXLOG(kLogTrace, "Exit");
}

}  // namespace qxit

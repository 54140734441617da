// The monitor threads: bounded waits, stop flags that stay set, joined when stopped.
#include "libs/quarrix_it/ItMonitor.h"

#include "itplatform/ItPlatform.h"
#include "libs/quarrix_it/ItEnclosureFault.h"
#include "libs/quarrix_it/ItEvents.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "qxcore/QxMonitor.h"

namespace qxit {

namespace {

const uint32_t kEnclosureStepMs = 3000;
const uint32_t kEnclosureSweepMs = 300000;

// Never destroyed: the library's clean-up may run after the process's static destructors.
qxcore::MonitorThread& signalThread = *new qxcore::MonitorThread();
qxcore::MonitorThread& enclosureThread = *new qxcore::MonitorThread();

void monitorLog(const char* text) { QXLog(kLogError, "vm_monitor: %s", text); }

void* vm_monitor(void*) {
    static const qxcore::SignalMonitorHooks hooks = {
        [](int fd, int timeoutMs, short* revents) { return itPlatform()->pollDevice(fd, timeoutMs, revents); },
        RetrieveNewAens,
        monitorLog,
        "poll interrupted continuing to poll",
        " poll failed with return status of POLLERR",
        " poll failed with return status of POLLHUP",
        " poll failed with return status of POLL",
        "poll error, halting thread...",
        "child has signalled. Check for AEN",
        "After processing RetrieveNewAens()",
    };
    qxcore::RunSignalMonitor(ghVastaDev, &gQuitAEN, kMonitorPollMs, hooks, &signalThread);
    return nullptr;
}

void* monitorEnclosureFault(void*) {
    // Each step is one platform sleep, so the sweeps keep the platform's clock; the library's exit
    // cancels the sleep.
    qxcore::RunSweepMonitor(
        &gQXExitEnclosureMonitor, kEnclosureStepMs, kEnclosureSweepMs,
        [](uint32_t ms) {
            {
                qxcore::CancellableWait stoppable;
                QXMsSleep(ms);
            }
            return gQXExitEnclosureMonitor == 0;
        },
        EnclosureFaultSweep);
    return nullptr;
}

}  // namespace

uint32_t RegisterMonitorSignal() {
    QXLOG(kLogTrace, "Entry");
    int cos = 0;
    if (itPlatform()->inCos(&cos) != 0) return QX_ERR_THREAD_SETUP_FAILED;
    QXLOG(kLogTrace, "Register Hardware Dev");
    if (signalThread.running()) return QX_SUCCESS;
    gQuitAEN = 0;
    if (signalThread.start(vm_monitor) != 0) {
        QXLOG(kLogError, "pthread_create failed");
        return QX_ERR_THREAD_SETUP_FAILED;
    }
    QXLOG(kLogTrace, "Exit");
    return QX_SUCCESS;
}

uint32_t setupEnclosureFaultMonitor() {
    if (enclosureThread.running()) return QX_SUCCESS;
    gQXExitEnclosureMonitor = 0;
    if (enclosureThread.start(monitorEnclosureFault) != 0) {
        QXLOG(kLogError, "pthread_create failed");
        return QX_ERR_THREAD_SETUP_FAILED;
    }
    return QX_SUCCESS;
}

void CleanupAenHandler() {
    gQuitAEN = 1;
    gQXExitEnclosureMonitor = 1;
    QXLOG(kLogTrace, "Entry");
    // The monitors are joined, not detached: neither outlives this call, so the library's clean-up
    // never runs under a monitor. The console OS query is made as before a detach, but a failed
    // query only logs: a thread is never left running unjoined.
    int cos = 0;
    if (signalThread.running()) {
        if (itPlatform()->inCos(&cos) != 0) QXLOG(kLogError, "VmkuserCompat_InCOS failed!");
        QXLOG(kLogInfo, "Calling pthread_detach");
        int rc = signalThread.join();
        if (rc != 0) QXLOG(kLogError, "pthread_detach failed with return value = 0x%x", static_cast<unsigned>(rc));
    }
    if (enclosureThread.running()) {
        if (itPlatform()->inCos(&cos) != 0) QXLOG(kLogError, "VmkuserCompat_InCOS failed!");
        int rc = enclosureThread.join();
        if (rc != 0) QXLOG(kLogError, "pthread_detach failed with return value = 0x%x", static_cast<unsigned>(rc));
        QXLOG(kLogInfo, "After detach, freeing gpThreadEnclosureMonitorArgs");
    }
    QXLOG(kLogTrace, "Exit");
}

}  // namespace qxit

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
    signalThread.join();
    enclosureThread.join();
    QXLOG(kLogTrace, "Exit");
}

}  // namespace qxit

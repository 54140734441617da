// The monitor loops: waits a stop ends at once, stop flags looked at after every wait.
#include "qxcore/QxMonitor.h"

#include <poll.h>

#include <cerrno>
#include <chrono>

namespace qxcore {

namespace {
// The pause after a poll without a time limit that failed or answered nothing.
const uint32_t kFailedPollPauseMs = 50;
}  // namespace

void RunSignalMonitor(int fd, const volatile uint32_t* quit, int sliceMs, const SignalMonitorHooks& h,
                      MonitorThread* self) {
    while (*quit == 0) {
        short revents = 0;
        auto start = std::chrono::steady_clock::now();
        int n;
        {
            CancellableWait stoppable;
            n = h.poll(fd, sliceMs, &revents);
        }
        if (n < 0) {
            if (errno == EINTR) {
                h.log(h.interrupted);
                continue;
            }
            if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                h.log((revents & POLLERR) ? h.failedErr : (revents & POLLHUP) ? h.failedHup : h.failedNval);
                h.log(h.halting);
                break;
            }
            if (!self->wait(sliceMs > 0 ? static_cast<uint32_t>(sliceMs) : kFailedPollPauseMs)) break;
            continue;
        }
        // A slice that ends without news only looks at the stop flag again.
        if (n == 0) {
            auto waited = std::chrono::steady_clock::now() - start;
            bool early = sliceMs < 0 || waited < std::chrono::milliseconds(sliceMs) / 2;
            if (early && !self->wait(sliceMs > 0 ? static_cast<uint32_t>(sliceMs) : kFailedPollPauseMs)) break;
            continue;
        }
        if ((revents & POLLIN) != 0 && (revents & POLLHUP) == 0) {
            h.log(h.signalled);
            h.retrieve();
            h.log(h.retrieved);
        } else if ((revents & (POLLERR | POLLNVAL)) != 0) {
            // A descriptor in error does not recover: waiting on it again would only spin.
            h.log(h.halting);
            break;
        } else if (!self->wait(sliceMs > 0 ? static_cast<uint32_t>(sliceMs) : kFailedPollPauseMs)) {
            break;
        }
    }
}

void RunSweepMonitor(const volatile uint8_t* stop, uint32_t stepMs, uint32_t sweepMs, bool (*waitStep)(uint32_t),
                     void (*sweep)()) {
    uint32_t elapsed = 0;
    while (*stop == 0) {
        if (elapsed < sweepMs) {
            elapsed += stepMs;
        } else {
            sweep();
            elapsed = 0;
        }
        if (!waitStep(stepMs) || *stop != 0) break;
    }
}

CancellableWait::CancellableWait() { pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &before); }

CancellableWait::~CancellableWait() { pthread_setcancelstate(before, nullptr); }

void* MonitorThread::run(void* self) {
    // Cancelled only inside its waits, never while it holds a lock or a record.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    return static_cast<MonitorThread*>(self)->body(nullptr);
}

int MonitorThread::start(void* (*entry)(void*)) {
    if (live) return 0;
    {
        std::lock_guard<std::mutex> hold(mutex);
        joining = false;
    }
    body = entry;
    int rc = pthread_create(&thread, nullptr, run, this);
    live = rc == 0;
    return rc;
}

int MonitorThread::join() {
    if (!live) return 0;
    {
        std::lock_guard<std::mutex> hold(mutex);
        joining = true;
    }
    wake.notify_all();
    live = false;
    // A thread waiting in a cancellable wait ends there; one at work ends at its next wait or flag.
    pthread_cancel(thread);
    return pthread_join(thread, nullptr);
}

bool MonitorThread::wait(uint32_t ms) {
    std::unique_lock<std::mutex> hold(mutex);
    return !wake.wait_for(hold, std::chrono::milliseconds(ms), [this] { return joining; });
}

}  // namespace qxcore

// The monitor loops: bounded waits, stop flags looked at after every slice.
#include "qxcore/QxMonitor.h"

#include <poll.h>

#include <cerrno>
#include <chrono>

namespace qxcore {

void RunSignalMonitor(int fd, const volatile uint32_t* quit, int sliceMs, const SignalMonitorHooks& h,
                      MonitorThread* self) {
    while (*quit == 0) {
        short revents = 0;
        auto start = std::chrono::steady_clock::now();
        int n = h.poll(fd, sliceMs, &revents);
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
            if (!self->wait(static_cast<uint32_t>(sliceMs))) break;
            continue;
        }
        // A slice that ends without news only looks at the stop flag again.
        if (n == 0) {
            auto waited = std::chrono::steady_clock::now() - start;
            if (waited < std::chrono::milliseconds(sliceMs) / 2 && !self->wait(static_cast<uint32_t>(sliceMs))) break;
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
        } else if (!self->wait(static_cast<uint32_t>(sliceMs))) {
            break;
        }
    }
}

bool SleepUnlessStopped(uint32_t ms, uint32_t sliceMs, const volatile uint8_t* stop, void (*sleepMs)(uint32_t)) {
    for (uint32_t slept = 0; slept < ms; slept += sliceMs) {
        if (*stop != 0) return false;
        sleepMs(ms - slept < sliceMs ? ms - slept : sliceMs);
    }
    return *stop == 0;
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

int MonitorThread::start(void* (*body)(void*)) {
    if (live) return 0;
    {
        std::lock_guard<std::mutex> hold(mutex);
        joining = false;
    }
    int rc = pthread_create(&thread, nullptr, body, nullptr);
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
    return pthread_join(thread, nullptr);
}

bool MonitorThread::wait(uint32_t ms) {
    std::unique_lock<std::mutex> hold(mutex);
    return !wake.wait_for(hold, std::chrono::milliseconds(ms), [this] { return joining; });
}

}  // namespace qxcore

// The monitor loops both libraries run on their own threads: the wait for the driver's signal and
// the timed enclosure sweep. A stop sets the loop's flag, cancels the thread and joins it: the
// thread runs with cancellation disabled but while it waits (CancellableWait), so a stop ends a
// wait at once and never cuts into the thread's work.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qxcore {

// A joinable monitor thread, started once; its waits end at once when it is joined.
class MonitorThread {
public:
    bool running() const { return live; }
    // 0 (also when it already runs) or the pthread error.
    int start(void* (*body)(void*));
    // Ends a wait of the thread (cancelling it there) and waits for the thread, whose stop flag
    // the caller has set; 0 when none runs.
    int join();
    // From the thread: waits ms of real time; false as soon as the thread is being joined.
    bool wait(uint32_t ms);

private:
    static void* run(void* self);

    bool live = false;
    pthread_t thread{};
    void* (*body)(void*) = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    bool joining = false;
};

// On a monitor thread: cancellation is enabled while one lives (around a wait that may last).
class CancellableWait {
public:
    CancellableWait();
    ~CancellableWait();
    CancellableWait(const CancellableWait&) = delete;
    CancellableWait& operator=(const CancellableWait&) = delete;

private:
    int before = PTHREAD_CANCEL_DISABLE;
};

// The calls and texts of one library's signal monitor.
// The calls and texts of one library's signal monitor.
struct SignalMonitorHooks {
    // 1 readable, 0 time-out, -1 failure with errno; revents gets the returned events.
    int (*poll)(int fd, int timeoutMs, short* revents);
    void (*retrieve)();
    void (*log)(const char* text);
    const char* interrupted;  // poll interrupted
    const char* failedErr;    // poll failed with POLLERR
    const char* failedHup;    // with POLLHUP
    const char* failedNval;   // with POLLNVAL
    const char* halting;      // poll error, thread ends
    const char* signalled;    // before a retrieval
    const char* retrieved;    // after it
};

// Waits on fd (in slices of sliceMs, or without a limit when it is negative) and runs a retrieval
// whenever it is readable; ends when *quit is set, the thread is stopped or the descriptor fails. A
// poll that answers "nothing" at once is waited out on self.
void RunSignalMonitor(int fd, const volatile uint32_t* quit, int sliceMs, const SignalMonitorHooks& hooks,
                      MonitorThread* self);

// Runs sweep every sweepMs, counted in steps of stepMs (the first sweep after sweepMs), until *stop
// is set or waitStep (one step's wait) answers false.
void RunSweepMonitor(const volatile uint8_t* stop, uint32_t stepMs, uint32_t sweepMs, bool (*waitStep)(uint32_t ms),
                     void (*sweep)());

}  // namespace qxcore

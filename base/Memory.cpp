// Replacement of the global allocation operators.
#include "base/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
// Routes the global new and delete through malloc and free, and ends the process when memory runs
// out. Before that exit, allocOrExit runs the registered flushes so that buffered output can still
// be written. Callers of new therefore never see a null result.
void (*exitFlushes[kMaxExitFlushes])() = {nullptr, nullptr, nullptr, nullptr};
bool exiting = false;
}  // namespace

void registerExitFlush(void (*flush)()) {
    for (int i = 0; i < kMaxExitFlushes; ++i) {
        // A flush already present is not added twice; when the table is full, a new one is
        // ignored.
        if (exitFlushes[i] == flush) return;
        if (exitFlushes[i] == nullptr) {
            exitFlushes[i] = flush;
            return;
        }
    }
}

void runExitFlushes() {
    for (int i = 0; i < kMaxExitFlushes; ++i)
        if (exitFlushes[i] != nullptr) exitFlushes[i]();
}

void* allocOrExit(size_t size) {
    // malloc(0) may return null, which would look like exhausted memory, so one byte is requested
    // instead.
    void* p = malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        puts("Not enough memory to continue.\n");
        // A flush may itself run out of memory and come back here; the flag stops it from starting
        // the flushes again.
        if (!exiting) {
            exiting = true;
            runExitFlushes();
        }
        exit(1);
    }
    return p;
}

void freeMemory(void* pointer) {
    if (pointer != nullptr) free(pointer);
}

void memoryAvailabilityCheck() {
    printf("########## Start MEMORY AVAIL. CHECK (%d) ##########\n", 1);
    unsigned count = 0;
    // Each byte is freed before the next is taken, so the loop tests 4294967295 rounds, not
    // capacity.
    while (count != 0xFFFFFFFFu) {
        void* p = allocOrExit(1);
        freeMemory(p);
        ++count;
    }
    printf("########## End MEMORY AVAIL. CHECK (%u) ##########\n", count);
}

void* operator new(size_t size) { return allocOrExit(size); }
void* operator new[](size_t size) { return allocOrExit(size); }
void operator delete(void* pointer) noexcept { freeMemory(pointer); }
void operator delete[](void* pointer) noexcept { freeMemory(pointer); }
void operator delete(void* pointer, size_t) noexcept { freeMemory(pointer); }
void operator delete[](void* pointer, size_t) noexcept { freeMemory(pointer); }
// The nothrow forms (the standard library's temporary buffers use them) share the same heap.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocOrExit(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocOrExit(size); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { freeMemory(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { freeMemory(pointer); }

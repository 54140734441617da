// The coverage counters mapped shared. Built without coverage itself: the instrumentation's own
// references to the section bounds must be the only ones in an instrumented source.
#include "fuzz/SharedCounters.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// libFuzzer's coverage counters (absent without it).
extern "C" __attribute__((weak)) uint8_t __start___sancov_cntrs[];
extern "C" __attribute__((weak)) uint8_t __stop___sancov_cntrs[];

namespace {

// Whole pages hold the sanitizer's red zones too: copied word by word, unchecked.
__attribute__((no_sanitize("address"))) void copyWords(uintptr_t to, uintptr_t from, size_t size) {
    volatile uint32_t* out = reinterpret_cast<volatile uint32_t*>(to);
    const volatile uint32_t* in = reinterpret_cast<const volatile uint32_t*>(from);
    for (size_t i = 0; i < size / sizeof(uint32_t); ++i) out[i] = in[i];
}

}  // namespace

// Maps the pages of the coverage counters shared, so that what a child covers counts.
void shareCoverageCounters() {
    const uintptr_t first = reinterpret_cast<uintptr_t>(__start___sancov_cntrs);
    const uintptr_t last = reinterpret_cast<uintptr_t>(__stop___sancov_cntrs);
    if (first == 0 || last <= first) return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = first & ~(page - 1);
    const uintptr_t end = (last + page - 1) & ~(page - 1);
    const size_t size = end - begin;
    void* copy = std::malloc(size);
    if (copy == nullptr) __builtin_trap();
    copyWords(reinterpret_cast<uintptr_t>(copy), begin, size);
    void* shared = mmap(reinterpret_cast<void*>(begin), size, PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (shared == MAP_FAILED) __builtin_trap();
    copyWords(begin, reinterpret_cast<uintptr_t>(copy), size);
    std::free(copy);
}

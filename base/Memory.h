// Allocation that never returns null: running out of memory ends the run.
#pragma once

#include <cstddef>

// malloc, or "Not enough memory to continue." and exit status 1.
void* allocOrExit(size_t size);
void freeMemory(void* pointer);

// Functions that write out buffered log text before the allocation-failure exit;
// they must not allocate. At most kMaxExitFlushes are kept.
const int kMaxExitFlushes = 4;
void registerExitFlush(void (*flush)());
void runExitFlushes();

// Diagnostic: allocates single bytes until allocation fails (which ends the run).
void memoryAvailabilityCheck();

// What a simulated host answers in place of the host's own commands and files: the optional
// entry of the RAID-family access library that the support-log report asks first.
#pragma once

#include <cstdint>

#define QX_HOST_FACT_SYMBOL "QuarrixHostFact"

// key: a host command's text or a file's path. Writes at most size - 1 bytes and a NUL;
// the number written, or -1 when the host has no such command or file.
typedef int (*QxHostFactFn)(const char* key, char* out, uint32_t size);

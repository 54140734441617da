// Recursive library mutexes: creation step by step, lock, unlock and destroy.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace qxcore {

// The step of a failed creation: 1 attribute init, 2 set type, 3 mutex init.
struct MutexFailure {
    int step;
    int error;
};

// 0, or the failed step in *failure (when given).
int InitRecursiveMutex(pthread_mutex_t* mutex, MutexFailure* failure);
// 0 or the pthread error.
int LockMutex(pthread_mutex_t* mutex);
int UnlockMutex(pthread_mutex_t* mutex);
int DestroyMutex(pthread_mutex_t* mutex);

// The library statuses of a failed lock, unlock and destroy; each library's codes are the same.
const uint32_t kMutexAcquireFailed = 0x8027;
const uint32_t kMutexReleaseFailed = 0x8026;
const uint32_t kMutexDestroyFailed = 0x8025;

// 0, or the library status of the failure.
uint32_t QXAcquireMutex(pthread_mutex_t* mutex);
uint32_t QXReleaseMutex(pthread_mutex_t* mutex);
uint32_t QXDestroyMutex(pthread_mutex_t* mutex);

}  // namespace qxcore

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

}  // namespace qxcore

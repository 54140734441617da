// Recursive library mutexes.
#include "qxcore/QxMutex.h"

namespace qxcore {

int InitRecursiveMutex(pthread_mutex_t* mutex, MutexFailure* failure) {
    pthread_mutexattr_t attr;
    int step = 1;
    int rc = pthread_mutexattr_init(&attr);
    if (rc == 0) {
        step = 2;
        rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        if (rc == 0) {
            step = 3;
            rc = pthread_mutex_init(mutex, &attr);
        }
        pthread_mutexattr_destroy(&attr);
    }
    if (rc != 0 && failure != nullptr) *failure = MutexFailure{step, rc};
    return rc;
}

int LockMutex(pthread_mutex_t* mutex) { return pthread_mutex_lock(mutex); }
int UnlockMutex(pthread_mutex_t* mutex) { return pthread_mutex_unlock(mutex); }
int DestroyMutex(pthread_mutex_t* mutex) { return pthread_mutex_destroy(mutex); }

uint32_t QXAcquireMutex(pthread_mutex_t* mutex) { return LockMutex(mutex) == 0 ? 0 : kMutexAcquireFailed; }
uint32_t QXReleaseMutex(pthread_mutex_t* mutex) { return UnlockMutex(mutex) == 0 ? 0 : kMutexReleaseFailed; }
uint32_t QXDestroyMutex(pthread_mutex_t* mutex) { return DestroyMutex(mutex) == 0 ? 0 : kMutexDestroyFailed; }

}  // namespace qxcore

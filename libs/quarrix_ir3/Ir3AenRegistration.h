// The IR3 library's table of event registrations (commands 0.1 and 0.2, the library's own
// registration with id -2) and the count of new events that starts their event threads.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "libs/quarrix_ir3/Ir3AenProcessor.h"

namespace qxir3 {

const uint32_t kMaxRegistrations = 64;

enum : uint32_t {
    QX_ERR_LIB_NOT_INITIALIZED_AEN = 0x8001,
    QX_ERR_THREAD_SETUP_FAILED = 0x8003,
    QX_ERR_MAX_REGISTRATIONS = 0x8004,
    QX_ERR_REGISTRATION_NOT_FOUND = 0x8005,
    QX_ERR_THREAD_CREATE_FAILED = 0x801D,
};

class CAenRegistration {
public:
    CAenRegistration();
    virtual ~CAenRegistration();
    CAenRegistration(const CAenRegistration&) = delete;
    CAenRegistration& operator=(const CAenRegistration&) = delete;

    // output->regId of kInternalRegId on input asks for the library's own registration.
    uint32_t Register(const QX_REG_AEN_INPUT_S* input, QX_REG_AEN_OUTPUT_S* output);
    uint32_t UnRegister(uint32_t regId);
    // Unregisters everything (twelve tries per registration, a second apart), stops the threads.
    void CleanUp();
    // Counts the events new since each registration's saved numbers and starts the event threads
    // of registrations that have any.
    void RetrieveNewAens();

    uint32_t m_count;
    CAenProcessor* m_pAenProcessor[kMaxRegistrations];
    uint32_t m_lastDrvEvtSeqNum[64];
    uint32_t m_lastFwLogSeqNum[64];
    uint32_t m_nextRegId;
    pthread_mutex_t m_mutex;
    uint32_t m_initAenDOne;

private:
    // Creates m_mutex on first use; false when it cannot be created.
    bool ready();
    // The steps run with m_mutex held, whose taking and release the callers log.
    uint32_t registerLocked(const QX_REG_AEN_INPUT_S& in, QX_REG_AEN_OUTPUT_S* out);
    uint32_t removeLocked(uint32_t regId, bool* last);
    void retrieveLocked();
    bool mutexReady;
};

// Never destroyed: the library's clean-up may run from other objects' destructors at exit.
extern CAenRegistration& gAenRegIR;

bool IsEventMaskValid(uint32_t classLocale);

// Rebuilds the controller's device cache unless the event of sequence number seq already did
// (several registrations map the same event); driverEvent picks the driver events' word, else
// the firmware log's.
void RefreshCacheOnce(uint32_t ctrlId, uint32_t seq, bool driverEvent);
// Notes seq as the last event that refreshed the controller's cache.
void NoteCacheRefreshed(uint32_t ctrlId, uint32_t seq, bool driverEvent);

// The library's own registration over every controller of the list (no callback).
uint32_t InternalRegisterForAEN(const uint8_t* ctrlList);

}  // namespace qxir3

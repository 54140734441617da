// Event sources, the sequence queue over one fetched batch, registrations and their retrieval,
// and the firmware log's sequence numbers.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

// Buffer types of a sequence queue.
enum : uint8_t { kQueueDriver = 0, kQueueFirmwareLog = 1, kQueueLibrary = 2 };
const uint32_t kDriverEventSize = 200;
const uint32_t kLogEntrySize = 48;
const uint32_t kEventRecordSize = 256;
const uint32_t kMaxRegistrations = 64;
const uint32_t kLibraryEventsPerCtrl = 128;
const uint32_t kInternalRegId = 0xFFFFFFFE;
const uint32_t kEventMask0 = 0x30408000;
const uint32_t kEventMask1 = 0x000F0000;
// Sources of a record handed to a callback.
enum : uint8_t { kEventSourceFirmware = 0, kEventSourceDriver = 1, kEventSourceLibrary = 3 };

struct CCircularQueue {
    uint64_t sequenceSpace;
    uint32_t* m_seqQueue;
    uint8_t* m_evtDataQueue;
    uint16_t m_count;
};

uint32_t CCircularQueue_Constructor(CCircularQueue** queue, uint8_t bufferType, const uint8_t* records,
                                    uint32_t maxEvents);
void CCircularQueue_Destructor(CCircularQueue* queue);
int16_t GetNewestElementIndex(const CCircularQueue* queue);
int16_t GetOldestElementIndex(const CCircularQueue* queue);
int16_t GetElementIndex(const CCircularQueue* queue, uint32_t seqNum);
int32_t GetQueueCount(CCircularQueue* queue, uint32_t* next, uint32_t ctrlId);

struct QX_REG_CTRL_S {
    uint32_t ctrlId;
    uint32_t classLocale;
    uint32_t seqNum;
};

struct QX_REG_AEN_INPUT_S {
    uint32_t count;
    QX_REG_CTRL_S regCtrl[64];
    uint32_t pFunc;
};
static_assert(sizeof(QX_REG_AEN_INPUT_S) == 776, "registration input is 776 bytes");

struct QX_REG_AEN_OUTPUT_S {
    uint32_t regCtrlCount;
    uint32_t ctrlId[64];
    uint32_t regId;
};
static_assert(sizeof(QX_REG_AEN_OUTPUT_S) == 264, "registration output is 264 bytes");

typedef int (*QxAenCallback)(void* event);

struct CAenProcessor {
    uint32_t m_newEventFound;
    uint32_t m_callbackInProgress;
    QX_REG_AEN_INPUT_S m_regAenInput;
    uint32_t m_drvEvtSeqNum[64];
    uint32_t m_qxEvtSeqNum[64];
    pthread_mutex_t m_mutex;
    uint32_t m_regId;
};

struct CAenRegistration {
    uint32_t m_count;
    CAenProcessor* m_aenProcessor[kMaxRegistrations];
    uint32_t m_cacheUpdateSeqNum[64];
    uint32_t nextRegId;
    pthread_mutex_t m_mutex;
    bool mutexReady;
    uint32_t m_initAenDOne;
};

extern CAenRegistration gAenRegIT;
extern uint16_t gMaxDriverEvents;
// The library's own event records of a controller index (the enclosure monitor's), of which
// gQXEventCount[ci] are stored: kLibraryEventsPerCtrl records, made when the index first needs
// them and freed, their counts zeroed, at the library's end. Null for an index out of range.
using EventRecord = uint8_t[kEventRecordSize];
EventRecord* LibraryEvents(uint32_t ci);
void FreeLibraryEvents();
extern uint32_t gQXEventCount[64];
extern uint32_t gMaxQxitEvents[64];
extern uint64_t MAX_U32_SEQUENCE_SPACE;
extern uint32_t MAX_U16_SEQUENCE_SPACE;

// Runs run(context) under the controller's mutex: 0x800A when the controller is absent, the
// lock's status when it cannot be taken, else run's status. Its lines carry the caller's name.
uint32_t WithCtrlMutexLocked(const char* name, uint32_t ctrlId, uint32_t (*run)(void*), void* context);
template <class Fn>
uint32_t WithCtrlMutex(const char* name, uint32_t ctrlId, Fn fn) {
    return WithCtrlMutexLocked(
        name, ctrlId, [](void* f) -> uint32_t { return (*static_cast<Fn*>(f))(); }, &fn);
}

// Resets the record; creates its mutex the first time.
uint32_t CAenRegistration_Reset();
uint32_t CAenRegistration_Register(CAenRegistration* registration, const QX_REG_AEN_INPUT_S* input,
                                   QX_REG_AEN_OUTPUT_S* output);
uint32_t CAenRegistration_UnRegister(CAenRegistration* registration, uint32_t id);
void CAenRegistration_CleanUp(CAenRegistration* registration);
uint32_t InternalRegisterForAEN(const uint8_t* ctrlList);
void RetrieveNewAens();
bool IsEventMaskValid(uint32_t word);

// Commands 0.1 and 0.2.
uint32_t RegisterForAEN(QxLibCmdParam* packet);
uint32_t UnRegisterForAEN(QxLibCmdParam* packet);

// IOC log page 0 into *page (heap; the caller frees it).
uint32_t GetLogPage0(uint32_t ctrlId, uint8_t** page, uint32_t* length);
uint32_t GetEventSequenceInfoFunc(uint32_t ctrlId, uint8_t* info20);
// Entries of a log page, bounded by the bytes the page holds.
uint32_t LogPage0Entries(const uint8_t* page, uint32_t length);
// Command 7.0.
uint32_t GetEventSequenceInfo(QxLibCmdParam* packet);

}  // namespace qxit

// One event registration of the IR3 library: its controllers, the sequence numbers it delivers
// from next, its callback and the state of its event thread.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace qxir3 {

const uint32_t kMaxAenCtrls = 64;

struct QX_REG_CTRL_S {
    uint32_t ctrlId;
    uint32_t classLocale;
    uint32_t fwLogSeqNum;  // on input: the first log entry to deliver
};

struct QX_REG_AEN_INPUT_S {
    uint32_t count;
    QX_REG_CTRL_S regCtrl[kMaxAenCtrls];
    uint32_t pFunc;  // int (*)(void* event), a 32-bit address; 0: no delivery
};
static_assert(sizeof(QX_REG_AEN_INPUT_S) == 776, "registration input is 776 bytes");

struct QX_REG_AEN_OUTPUT_S {
    uint32_t regCtrlCount;
    uint32_t ctrlId[kMaxAenCtrls];
    uint32_t regId;
};
static_assert(sizeof(QX_REG_AEN_OUTPUT_S) == 264, "registration output is 264 bytes");

const uint32_t kEventDataSize = 268;
const uint32_t kInternalRegId = 0xFFFFFFFE;
// sourceFlags of a delivered record.
enum : uint8_t { kSourceFirmwareLog = 0, kSourceDriver = 1, kSourceLibrary = 3 };

typedef int (*QxAenCallback)(void* event);

class CAenProcessor {
public:
    CAenProcessor();
    ~CAenProcessor();
    CAenProcessor(const CAenProcessor&) = delete;
    CAenProcessor& operator=(const CAenProcessor&) = delete;

    uint32_t m_newEventFound;
    uint32_t m_threadRunning;
    uint32_t m_ctrlCount;
    QX_REG_CTRL_S m_regCtrl[kMaxAenCtrls];
    uint32_t m_pCallback;
    uint32_t m_drvEvtSeqNum[kMaxAenCtrls];
    uint32_t m_libEvtSeqNum[kMaxAenCtrls];
    pthread_mutex_t m_mutex;
    uint32_t m_initFailed;
    uint32_t m_regId;

    QxAenCallback callback() const;
    // Whether the event thread works; read under m_mutex.
    bool threadRunning();
};

}  // namespace qxir3

// One event registration of the IR3 library.
#include "libs/quarrix_ir3/Ir3AenProcessor.h"

#include <cstring>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

CAenProcessor::CAenProcessor()
    : m_newEventFound(0), m_threadRunning(0), m_ctrlCount(0), m_pCallback(0), m_initFailed(0), m_regId(0) {
    std::memset(m_regCtrl, 0, sizeof(m_regCtrl));
    std::memset(m_drvEvtSeqNum, 0, sizeof(m_drvEvtSeqNum));
    std::memset(m_libEvtSeqNum, 0, sizeof(m_libEvtSeqNum));
    if (QXInitMutex(&m_mutex) != QX_SUCCESS) {
        QXDebugLog("CAenProcessor: QXInitMutex Failed\n");
        m_initFailed = 1;
    }
}

CAenProcessor::~CAenProcessor() {
    if (m_initFailed == 0) QXDestroyMutex(&m_mutex);
}

QxAenCallback CAenProcessor::callback() const {
    return reinterpret_cast<QxAenCallback>(static_cast<uintptr_t>(m_pCallback));
}

bool CAenProcessor::threadRunning() {
    QXAcquireMutex(&m_mutex);
    bool running = m_threadRunning != 0;
    QXReleaseMutex(&m_mutex);
    return running;
}

}  // namespace qxir3

// The system objects, the controller table and the library mutexes.
#include "libs/quarrix_ir3/Ir3System.h"

#include <cstring>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "qxcore/QxMutex.h"

namespace qxir3 {

CQXSystem gQXSystemIR;
CQXSystem gQXSystemVirtIR;
uint8_t gExitLib = 0;
volatile uint32_t gQuitAEN = 0;
volatile uint8_t gQXExitEnclosureMonitor = 0;
uint32_t gParentPid = 0;

namespace {

// Holds the system mutex of a system object for a search, when it exists.
class SystemHold {
public:
    explicit SystemHold(CQXSystem* s) : sys(s), taken(s->mutexReady && QXAcquireMutex(&s->mutex) == QX_SUCCESS) {}
    ~SystemHold() {
        if (taken) QXReleaseMutex(&sys->mutex);
    }
    SystemHold(const SystemHold&) = delete;
    SystemHold& operator=(const SystemHold&) = delete;

private:
    CQXSystem* sys;
    bool taken;
};

uint32_t boundedCount(const CQXSystem* s) { return s->count < QX_MAX_CONTROLLERS ? s->count : QX_MAX_CONTROLLERS; }

}  // namespace

void ClearCtrl(QX_CTRL_S* ctrl) {
    std::memset(static_cast<void*>(ctrl), 0, sizeof(*ctrl));
    ctrl->ctrlId = kFreeSlot;
    ctrl->mode = kModeIt;
}

void ConstructSystems() {
    // Until then the records are the zero bytes the loader maps: a run that never calls the
    // library writes none of their pages.
    static bool built = false;
    if (built) return;
    built = true;
    ConstructSystem(&gQXSystemIR);
    ConstructSystem(&gQXSystemVirtIR);
}

void ConstructSystem(CQXSystem* system) {
    std::memset(static_cast<void*>(system), 0, sizeof(*system));
    system->scsiCommandRetryCount = 20;
    for (QX_CTRL_S& c : system->ctrl) ClearCtrl(&c);
}

uint32_t QXInitMutex(pthread_mutex_t* mutex) {
    qxcore::MutexFailure failure = {0, 0};
    if (qxcore::InitRecursiveMutex(mutex, &failure) == 0) return QX_SUCCESS;
    static const char* const kLines[] = {"QXInitMutex: pthread_mutexattr_init failed!! err1 %d\n",
                                         "QXInitMutex: pthread_mutexattr_settype failed!! err2 %d\n",
                                         "QXInitMutex: pthread_mutex_init failed!! err3 %d\n"};
    if (failure.step >= 1 && failure.step <= 3) QXDebugLog(kLines[failure.step - 1], failure.error);
    return QX_ERR_MUTEX_INIT_FAILED;
}

static_assert(QX_ERR_MUTEX_ACQUIRE_FAILED == qxcore::kMutexAcquireFailed &&
                  QX_ERR_MUTEX_RELEASE_FAILED == qxcore::kMutexReleaseFailed &&
                  QX_ERR_MUTEX_DESTROY_FAILED == qxcore::kMutexDestroyFailed,
              "the shared mutex calls answer the library's own statuses");

QX_CTRL_S* GetCtrlIn(CQXSystem* system, uint32_t ctrlId) {
    SystemHold hold(system);
    for (uint32_t i = 0; i < boundedCount(system); ++i) {
        QX_CTRL_S& slot = system->ctrl[i];
        if (slot.ctrlId != kFreeSlot && slot.ctrlId == ctrlId) return &slot;
    }
    return nullptr;
}

QX_CTRL_S* GetCtrl(uint32_t ctrlId) { return GetCtrlIn(&gQXSystemIR, ctrlId); }

QX_CTRL_S* GetCtrlByIndex(uint32_t index) {
    SystemHold hold(&gQXSystemIR);
    if (index >= boundedCount(&gQXSystemIR)) return nullptr;
    QX_CTRL_S& slot = gQXSystemIR.ctrl[index];
    return slot.ctrlId == kFreeSlot ? nullptr : &slot;
}

uint32_t GetCtrlCount() {
    SystemHold hold(&gQXSystemIR);
    return boundedCount(&gQXSystemIR);
}

bool AddCtrl(const QX_CTRL_S& record) {
    SystemHold hold(&gQXSystemIR);
    if (gQXSystemIR.count >= QX_MAX_CONTROLLERS) return false;
    gQXSystemIR.ctrl[gQXSystemIR.count] = record;
    ++gQXSystemIR.count;
    return true;
}

void RemoveCtrl(uint32_t ctrlId) {
    SystemHold hold(&gQXSystemIR);
    for (uint32_t i = 0; i < boundedCount(&gQXSystemIR); ++i) {
        QX_CTRL_S& slot = gQXSystemIR.ctrl[i];
        if (slot.ctrlId != ctrlId) continue;
        if (slot.mutexReady) QXDestroyMutex(&slot.ctrlMutex);
        ClearCtrl(&slot);
        --gQXSystemIR.count;
        return;
    }
}

int SlotOf(uint32_t ctrlId) {
    if (GetCtrl(ctrlId) == nullptr) return -1;
    return static_cast<int>(ctrlId & 0xFFFF);
}

void FillCtrlList(uint8_t* list, bool usableOnly) {
    std::memset(list, 0, kCtrlListSize);
    QXDebugLog("Filling controller list\n");
    SystemHold hold(&gQXSystemIR);
    uint16_t n = 0;
    for (uint32_t i = 0; i < boundedCount(&gQXSystemIR); ++i) {
        const QX_CTRL_S& slot = gQXSystemIR.ctrl[i];
        if (slot.ctrlId == kFreeSlot || (usableOnly && slot.failedRead != nullptr)) continue;
        wr32(list, 4 + 4u * n, (slot.ctrlId & 0x00FFFFFF) | kLibraryTag);
        ++n;
    }
    wr16(list, 0, n);
}

bool IsCtrlIT(uint32_t ctrlId) {
    QX_CTRL_S* ctrl = GetCtrl(ctrlId);
    return ctrl != nullptr && ctrl->mode == kModeIt;
}

}  // namespace qxir3

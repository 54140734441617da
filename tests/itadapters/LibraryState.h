// The IT library's records as a test starts them: every slot free, then one controller slot.
#pragma once

#include <cstring>

#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"

// Empties the controller table (the slots' page-length caches with it), selects the control-device road and
// adds one slot; answers the slot, or null when it could not be added.
inline qxit::QX_IT_CTRL_S* ResetWithOneController(uint32_t ctrlId, uint32_t handle, uint32_t mgmtIoc = 0) {
    using namespace qxit;
    if (!gQXSystemIT.mutexesReady) {
        QXInitMutex(&gQXSystemIT.m_mutex);
        QXInitMutex(&gQXSystemIT.m_CacheUpdateMutex);
        gQXSystemIT.mutexesReady = true;
    }
    CleanCtrls();
    VMWARE_NATIVE_DRV_SUPPORT = 0;
    ghVastaDev = 7;
    QX_IT_CTRL_S slot;
    ClearSlot(&slot);
    slot.ctrlId = ctrlId;
    slot.m_handle = handle;
    slot.mgmtIocNumber = mgmtIoc;
    QXInitMutex(&slot.m_ctrlMutex);
    slot.mutexReady = true;
    if (!AddCtrl(slot)) return nullptr;
    return GetCtrl(ctrlId);
}

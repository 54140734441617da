// The IT library's tests over the simulated IOC: one controller slot on the control-device road,
// and the exchange the simulated IOC sees for an MPI record the library sent.
#pragma once

#include <cstring>
#include <vector>

#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simcore/StateFile.h"

// Resets the library's records and adds the one slot of ctrlId; false when it cannot be added.
inline bool addSimulatedSlot(uint32_t ctrlId) {
    using namespace qxit;
    DebugInit();
    if (!gQXSystemIT.mutexesReady) {
        QXInitMutex(&gQXSystemIT.m_mutex);
        QXInitMutex(&gQXSystemIT.m_CacheUpdateMutex);
        gQXSystemIT.mutexesReady = true;
    }
    CleanCtrls();
    std::memset(gQXSystemIT.pageLengthCache, 0, sizeof(gQXSystemIT.pageLengthCache));
    VMWARE_NATIVE_DRV_SUPPORT = 0;
    ghVastaDev = 7;
    QX_IT_CTRL_S slot;
    ClearSlot(&slot);
    slot.ctrlId = ctrlId;
    slot.m_handle = 3;
    QXInitMutex(&slot.m_ctrlMutex);
    slot.mutexReady = true;
    if (!AddCtrl(slot)) return false;
    QX_IT_CTRL_S* added = GetCtrl(ctrlId);
    added->m_count = 0;
    added->m_pdRmvdCount = 0;
    return true;
}

// The control device's MPI record carries the frame inline after its 52-byte header.
inline iocsim::Exchange exchangeOfRecord(uint8_t* r) {
    using qxit::rd32;
    auto at = [](uint32_t a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); };
    iocsim::Exchange x;
    x.frame = r + qxit::kMpiRecordHeader;
    x.frameSize = rd32(r, 48) * 4;
    x.reply = at(rd32(r, 16));
    x.dataIn = at(rd32(r, 20));
    x.dataOut = at(rd32(r, 24));
    x.sense = at(rd32(r, 28));
    x.replySize = rd32(r, 32);
    x.dataInSize = rd32(r, 36);
    x.dataOutSize = rd32(r, 40);
    x.senseSize = rd32(r, 44);
    return x;
}

// Manufacturing page 7 with one connector of a valid receptacle id.
inline nlohmann::json manPage7() {
    std::vector<uint8_t> p(64, 0);
    p[0] = 1;
    p[3] = 9;
    p[13] = 1;
    p[57] = 1;
    return {{"type", 9}, {"number", 7}, {"address", 0}, {"current", simcore::toHex(p.data(), p.size())}};
}

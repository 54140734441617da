// A library test fixture: one controller slot whose MPI requests the simulated IOC answers from
// the adapter state in `adapter`; emulated DCMDs into a guarded buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "itadapters/FakePlatform.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Ioc.h"

namespace iocfixture {

using json = nlohmann::json;
using namespace qxit;

const uint32_t kCtrl = 0x05000000;

inline uint8_t* at(uint32_t a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); }

class IocFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous = installItPlatform(&fake);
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
        slot.ctrlId = kCtrl;
        slot.m_handle = 3;
        QXInitMutex(&slot.m_ctrlMutex);
        slot.mutexReady = true;
        ASSERT_TRUE(AddCtrl(slot));
        ctrl = GetCtrl(kCtrl);
        fake.onIoctl = [this](uint32_t request, uint8_t* r) {
            if (request != kIoctlMpiCommand) return 0;
            iocsim::Exchange x;
            x.frame = r + kMpiRecordHeader;
            x.frameSize = rd32(r, 48) * 4;
            x.reply = at(rd32(r, 16));
            x.dataIn = at(rd32(r, 20));
            x.dataOut = at(rd32(r, 24));
            x.replySize = rd32(r, 32);
            x.dataInSize = rd32(r, 36);
            x.dataOutSize = rd32(r, 40);
            bool changed = false;
            return iocsim::Ioc(adapter).execute(x, &changed) ? 0 : EINVAL;
        };
    }
    void TearDown() override {
        CleanCtrls();
        installItPlatform(previous);
    }

    // One emulated DCMD into a buffer of the given size (an extra guard area after it).
    uint32_t dcmd(uint32_t (*handler)(QxLibCmdParam*, QX_DCMD_INPUT_S*), uint32_t size) {
        buffer.assign(size + 64, 0xEE);
        QX_DCMD_INPUT_S input;
        std::memset(&input, 0, sizeof(input));
        input.dataLength = size;
        input.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer.data()));
        QxLibCmdParam p;
        std::memset(&p, 0, sizeof(p));
        p.ctrlId = kCtrl;
        p.dataSize = sizeof(input);
        p.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&input));
        return handler(&p, &input);
    }
    bool guardIntact(uint32_t size) const {
        for (size_t i = size; i < buffer.size(); ++i)
            if (buffer[i] != 0xEE) return false;
        return true;
    }

    FakePlatform fake;
    ItPlatform* previous = nullptr;
    QX_IT_CTRL_S* ctrl = nullptr;
    json adapter;
    std::vector<uint8_t> buffer;
};

}  // namespace iocfixture

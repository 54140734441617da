// A fixture for library tests over the simulated IOC: one controller slot whose control-device
// MPI requests the simulated IOC of `adapter` answers; every frame is seen by onFrame first.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "itadapters/FakePlatform.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Ioc.h"

// Puts a fake platform under the library, empties the controller table and adds one slot, then
// turns each MPI record the library sends into an exchange for the simulated IOC. An Ioc is built
// from `adapter` for every request, so a test may change the JSON between two calls and the next
// request sees it.
class SimIocFixture : public ::testing::Test {
protected:
    static const uint32_t kSimCtrl = 0x05000000;

    explicit SimIocFixture(nlohmann::json initial) : adapter(std::move(initial)) {}

    void SetUp() override {
        using namespace qxit;
        // Kept for TearDown: the fake is a member and must not stay installed after the fixture is
        // gone.
        previous = installItPlatform(&fake);
        DebugInit();
        // The flag is global, so the mutexes are initialised once and not again for the next test.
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
        slot.ctrlId = kSimCtrl;
        slot.m_handle = 3;
        QXInitMutex(&slot.m_ctrlMutex);
        slot.mutexReady = true;
        ASSERT_TRUE(AddCtrl(slot));
        // Looked up in the table, since the local slot ends with SetUp.
        ctrl = GetCtrl(kSimCtrl);
        ctrl->m_count = 0;
        ctrl->m_pdRmvdCount = 0;
        // The control device's MPI record carries the frame inline after its 52-byte header.
        fake.onIoctl = [this](uint32_t request, uint8_t* r) {
            if (request != kIoctlMpiCommand) return 0;
            iocsim::Exchange x;
            x.frame = r + kMpiRecordHeader;
            // The record counts the frame in 32-bit words: 12 there means 48 bytes.
            x.frameSize = rd32(r, 48) * 4;
            x.reply = at(rd32(r, 16));
            x.dataIn = at(rd32(r, 20));
            x.dataOut = at(rd32(r, 24));
            x.replySize = rd32(r, 32);
            x.dataInSize = rd32(r, 36);
            x.dataOutSize = rd32(r, 40);
            bool changed = false;
            // Called before the IOC runs, so the frame is seen as the library sent it.
            if (onFrame) onFrame(x.frame);
            return iocsim::Ioc(adapter).execute(x, &changed) ? 0 : EINVAL;
        };
    }
    void TearDown() override {
        qxit::CleanCtrls();
        installItPlatform(previous);
    }

    // Records hold addresses in 32 bits, so buffers must lie below 4 GiB; 0 becomes a null
    // pointer.
    static uint8_t* at(uint32_t a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); }

    FakePlatform fake;
    ItPlatform* previous = nullptr;
    qxit::QX_IT_CTRL_S* ctrl = nullptr;
    nlohmann::json adapter;
    std::function<void(const uint8_t* frame)> onFrame;
};

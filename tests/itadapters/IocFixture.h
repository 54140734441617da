// A library test fixture: one controller slot whose MPI requests the simulated IOC answers from
// the adapter state in `adapter`; emulated DCMDs into a guarded buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "itadapters/FakePlatform.h"
#include "itadapters/IocRoute.h"
#include "itadapters/LibraryState.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Ioc.h"

namespace iocfixture {

using json = nlohmann::json;
using namespace qxit;

const uint32_t kCtrl = 0x05000000;

class IocFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous = installItPlatform(&fake);
        DebugInit();
        ctrl = ResetWithOneController(kCtrl, 3);
        ASSERT_NE(nullptr, ctrl);
        fake.onIoctl = [this](uint32_t request, uint8_t* r) {
            return request == kIoctlMpiCommand ? CarryMpiToIoc(adapter, r) : 0;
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

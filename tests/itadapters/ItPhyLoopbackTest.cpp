// The phy loopback diagnostic (emulated DCMD 0x01120600) through the library's entry over the
// simulated IOC: the error logs cleared, the loopback run, each phy judged by its rate and counters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "itadapters/IocFixture.h"
#include "itadapters/IocRoute.h"
#include "libs/quarrix_it/ItDispatch.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_it/QuarrixIt.h"

using namespace qxit;
using json = nlohmann::json;

namespace {

const uint32_t kCtrl = 0x05000000;
const uint32_t kLoopback = 0x01120600;
const uint32_t kPhys = 4;
const uint32_t kResultSize = 72 + 24 * kPhys;

json page(uint8_t type, uint8_t number, std::vector<uint8_t> bytes, uint8_t ext = 0) {
    json p = {
        {"type", type}, {"number", number}, {"address", 0}, {"current", simcore::toHex(bytes.data(), bytes.size())}};
    if (ext != 0) p["extType"] = ext;
    return p;
}

// Four phys: 12 Gbit/s, 6 Gbit/s, disabled, 12 Gbit/s; the loopback raises phy 3's counters.
json loopbackAdapter() {
    std::vector<uint8_t> man5(32, 0), unit0(16 + 20 * kPhys, 0);
    man5[2] = 5, man5[3] = 9, man5[4] = kPhys;
    unit0[3] = 0x0F, unit0[6] = 0x10, unit0[12] = kPhys;
    const uint8_t rates[kPhys] = {0xBB, 0xAA, 0x11, 0xBB};
    for (uint32_t i = 0; i < kPhys; ++i) unit0[16 + 20 * i + 3] = rates[i];
    unit0[16 + 20 * 2 + 2] = 0x08;
    return {{"phys", kPhys},
            {"pages", json::array({page(9, 5, man5), page(15, 0, unit0, 0x10)})},
            {"phyErrors", {{"3", {7, 7, 7, 7}}}},
            {"loopback", {{"errors", {{"3", {1, 0, 5, 0}}}}}}};
}

class ItPhyLoopback : public iocfixture::IocFixture {
protected:
    void SetUp() override {
        adapter = loopbackAdapter();
        IocFixture::SetUp();
        fake.onIoctl = [this](uint32_t request, uint8_t* r) {
            if (request != kIoctlMpiCommand) return 0;
            return CarryMpiToIoc(adapter, r, [this](const iocsim::Exchange& x) {
                if (x.frame[3] == 0x1B) operations.push_back(x.frame[0]);
            });
        };
        gQXSystemIT.initialised = 1;
    }
    void TearDown() override {
        gQXSystemIT.initialised = 0;
        IocFixture::TearDown();
    }

    // The DCMD through the library's entry, the test time in mailbox byte 0.
    uint32_t loopback(uint8_t seconds, uint32_t size = kResultSize) {
        result.assign(kResultSize + 16, 0xEE);
        QX_DCMD_INPUT_S input;
        std::memset(&input, 0, sizeof(input));
        input.dataLength = size;
        input.opcode = kLoopback;
        input.mbox[0] = seconds;
        input.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result.data()));
        QxLibCmdParam p = makeLibPacket(6, 3, kCtrl, &input, sizeof(input));
        return static_cast<uint32_t>(ProcessLibCommandIT(&p));
    }
    const uint8_t* phy(uint32_t i) const { return result.data() + 72 + 24 * i; }

    std::vector<uint8_t> result;
    std::vector<uint8_t> operations;
};

TEST_F(ItPhyLoopback, EachPhyIsJudgedByItsRateAndItsErrorCounters) {
    ASSERT_EQ(0u, loopback(0));
    // The error logs of the four phys cleared, then one loopback; a time of 0 runs two seconds.
    EXPECT_EQ((std::vector<uint8_t>{0x08, 0x08, 0x08, 0x08, 0x83}), operations);
    EXPECT_EQ(std::vector<uint32_t>({2000}), fake.slept);
    EXPECT_EQ(5, result[68]);
    EXPECT_EQ(kPhys, result[69]);
    const struct {
        uint8_t flags, result, rate;
        uint32_t counters[4];
    } want[kPhys] = {{0, 0, 11, {0, 0, 0, 0}},
                     {0, 2, 10, {0, 0, 0, 0}},
                     {1, 1, 0xEE, {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE}},
                     {0, 4, 11, {1, 0, 5, 0}}};
    for (uint32_t i = 0; i < kPhys; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(want[i].flags, phy(i)[0]);
        EXPECT_EQ(want[i].result, phy(i)[1]);
        EXPECT_EQ(want[i].rate, phy(i)[2]);
        for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(want[i].counters[c], rd32(phy(i), 4 + 4 * c)) << c;
        EXPECT_EQ(0xEE, phy(i)[20]);
    }
    // What the library does not write stays as the caller left it.
    for (uint32_t i = 0; i < 68; ++i) ASSERT_EQ(0xEE, result[i]) << i;
    EXPECT_EQ(0xEE, result[kResultSize]);
}

TEST_F(ItPhyLoopback, ABusyDiagnosticIsSentOnceMoreAfterTenSeconds) {
    adapter["loopback"]["busy"] = 1;
    ASSERT_EQ(0u, loopback(5));
    EXPECT_EQ((std::vector<uint8_t>{0x08, 0x08, 0x08, 0x08, 0x83, 0x83}), operations);
    EXPECT_EQ(std::vector<uint32_t>({10000, 5000}), fake.slept);
    EXPECT_EQ(5, result[68]);
    // Still busy at the second attempt: its IOC status is the overall result.
    adapter["loopback"]["busy"] = 2;
    operations.clear();
    ASSERT_EQ(0u, loopback(5));
    EXPECT_EQ(0x08, result[68]);
}

TEST_F(ItPhyLoopback, AFailedDiagnosticReportsItsIocStatus) {
    adapter["loopback"]["iocStatus"] = 0x17;
    adapter["loopback"].erase("errors");
    adapter.erase("phyErrors");
    ASSERT_EQ(0u, loopback(2));
    EXPECT_EQ(0x17, result[68]);
}

TEST_F(ItPhyLoopback, RefusalsBeforeTheDiagnosticRuns) {
    EXPECT_EQ(QX_ERR_INVALID_OPERATION, loopback(181));
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, loopback(2, kResultSize - 1));
    EXPECT_TRUE(operations.empty());
    EXPECT_EQ(0xEE, result[68]);
}

}  // namespace

// Enclosure commands of the IR3 library over the simulated driver: one enclosure with 12 slots, two
// power supplies, three fans and a temperature sensor; drives in slots 0, 1 and 70.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ir3/Ir3SimDriver.h"
#include "ir3/Ir3TestHost.h"
#include "libs/quarrix_ir3/Ir3Enclosure.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "platform/iocsim/Driver.h"
#include "quarrix_ir3/QuarrixIr3.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;

namespace {

const uint32_t kCtrl = 0x04000000;
const uint16_t kEncl = 0;

json host() {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    json a = h["adapters"][0];
    a["type"] = 6;
    a["ioc"] = 0;
    a["facts"]["capabilities"] = 0x100C;
    json devices = ir3test::shelf(3);
    devices[3]["slot"] = 70;
    a["topology"] = {{"enclosures", json::array({{{"handle", 1},
                                                  {"logicalId", 0x500A0000000000F0ull},
                                                  {"flags", 1},
                                                  {"sepHandle", 0x0A},
                                                  {"numSlots", 12},
                                                  {"powerSupplies", 2},
                                                  {"fans", 3},
                                                  {"temperatureSensors", 1}}})},
                     {"devices", devices}};
    h["adapters"] = json::array({a});
    return h;
}

Ir3SimDriver platform;

class Ir3Enclosure : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int status = -1;
        dir = ir3test::startLibrary("ir3encl", host(), &platform, &status);
        ASSERT_EQ(0, status);
    }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }
    static std::string dir;

    static uint32_t send(uint8_t type, uint8_t cmd, std::vector<uint8_t>* data, uint16_t deviceId = kEncl,
                         uint8_t byte16 = 0, uint32_t* size = nullptr) {
        QxLibCmdParam p = makeLibPacket(type, cmd, kCtrl, data->data(),
                                        size != nullptr ? *size : static_cast<uint32_t>(data->size()));
        p.cmdParam_1b[0] = static_cast<uint8_t>(deviceId);
        p.cmdParam_1b[1] = static_cast<uint8_t>(deviceId >> 8);
        p.cmdParam_1b[8] = byte16;
        uint32_t rval = static_cast<uint32_t>(ProcessLibCommandIR3(&p));
        if (size != nullptr) *size = p.dataSize;
        return rval;
    }
};

std::string Ir3Enclosure::dir;

TEST_F(Ir3Enclosure, PlainListCountsDrivesAndMapsSlotsInRange) {
    std::vector<uint8_t> list(kEnclListSize, 0xEE);
    ASSERT_EQ(0u, send(1, 5, &list));
    ASSERT_EQ(1u, rd32(list.data(), 0));
    const uint8_t* e = list.data() + 8;
    EXPECT_EQ(kEncl, rd16(e, 0));
    EXPECT_EQ(12, e[3]);
    EXPECT_EQ(2, e[4]);
    EXPECT_EQ(3, e[5]);
    EXPECT_EQ(1, e[6]);
    EXPECT_EQ(2, e[10]);  // SES
    EXPECT_EQ(3, e[15]);  // the drive in slot 70 is counted, not mapped
    EXPECT_EQ(1u, rd16(e, 16));
    EXPECT_EQ(2u, rd16(e, 18));
    for (uint32_t s = 2; s < 64; ++s) EXPECT_EQ(0xFFFFu, rd16(e, 16 + 2 * s)) << s;
}

TEST_F(Ir3Enclosure, ExtendedListRecordHoldsSlotMap) {
    std::vector<uint8_t> list(512, 0xEE);
    ASSERT_EQ(0u, send(1, 5, &list, kEncl, 1));
    EXPECT_EQ(8u + 54u, rd32(list.data(), 0));
    EXPECT_EQ(1u, rd32(list.data(), 4));
    const uint8_t* r = list.data() + 8;
    EXPECT_EQ(54u, rd32(r, 0));
    EXPECT_EQ(kEncl, rd16(r, 6));
    EXPECT_EQ(12u, rd16(r, 8));
    EXPECT_EQ(2, r[11]);
    EXPECT_EQ(3, r[12]);
    EXPECT_EQ(2, r[17]);
    EXPECT_EQ(3u, rd16(r, 28));
    EXPECT_EQ(1u, rd16(r, 30));
    EXPECT_EQ(2u, rd16(r, 32));
    EXPECT_EQ(0xFFFFu, rd16(r, 30 + 2 * 11));
    EXPECT_EQ(0xEE, list[8 + 54]);  // nothing past the reply's total size

    std::vector<uint8_t> small(39);
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, send(1, 5, &small, kEncl, 1));
}

TEST_F(Ir3Enclosure, ConfigurationHeaderOrWholeRecordBySize) {
    std::vector<uint8_t> whole(4096, 0xEE);
    ASSERT_EQ(0u, send(8, 0, &whole));
    EXPECT_EQ(1, whole[16]);  // configuration page code
    EXPECT_EQ(0u, whole[2047] == 0xEE ? 1u : 0u);
    EXPECT_EQ(0xEE, whole[2048]);
    EXPECT_EQ(4u * whole[16 + 10], rd32(whole.data(), 8));

    std::vector<uint8_t> head(16, 0xEE);
    ASSERT_EQ(0u, send(8, 0, &head));
    EXPECT_EQ(0, std::memcmp(head.data(), whole.data(), 16));
    std::vector<uint8_t> tiny(15);
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, send(8, 0, &tiny));
}

TEST_F(Ir3Enclosure, PageReadsNeedAKnownEnclosureDevice) {
    std::vector<uint8_t> record(2048);
    EXPECT_EQ(QX_ERR_DEVICE_NOT_FOUND, send(8, 0, &record, 200));
    EXPECT_EQ(QX_ERR_INVALID_CMD, send(8, 0, &record, 1));  // a drive, not its own enclosure
}

TEST_F(Ir3Enclosure, PlainStatusAnswersItsSizeThenFills) {
    std::vector<uint8_t> status(1024, 0);
    uint32_t size = kEnclStatusHeader;
    ASSERT_EQ(0u, send(8, 1, &status, kEncl, 0, &size));
    const uint32_t need = 28 + 8 * (12 + 2 + 3 + 1);
    EXPECT_EQ(need, size);
    EXPECT_EQ(0u, rd32(status.data(), kEnclStatusHeader + 4));

    size = need;
    ASSERT_EQ(0u, send(8, 1, &status, kEncl, 0, &size));
    EXPECT_EQ(12u, rd32(status.data(), 4));
    EXPECT_EQ(1u, rd32(status.data(), 16));
    // The temperature sensor follows slots, supplies and fans: 25 degrees (offset by 20), status OK.
    const uint8_t* temp = status.data() + kEnclStatusHeader + 8 * (12 + 2 + 3);
    EXPECT_EQ(45, temp[2]);
    EXPECT_EQ(1u, rd32(temp, 4));
}

TEST_F(Ir3Enclosure, ExtendedStatusPlacesElementsByType) {
    std::vector<uint8_t> status(4096, 0xEE);
    uint32_t size = static_cast<uint32_t>(status.size());
    ASSERT_EQ(0u, send(8, 5, &status, kEncl, 0, &size));
    EXPECT_EQ(28u + 8 * 18, size);
    EXPECT_EQ(2, status[6 + 1]);
    EXPECT_EQ(12, status[6 + 22]);
    // Supplies first (no type-1 slots), then fans, then the sensor.
    EXPECT_EQ(1u, rd32(status.data(), kEnclStatusExHeader + 8 * 0 + 4));
    EXPECT_EQ(45, status[kEnclStatusExHeader + 8 * 5 + 2]);
    EXPECT_EQ(0xEE, status[kEnclStatusExHeader + 8 * 18]);

    std::vector<uint8_t> head(28, 0xEE);
    size = 28;
    ASSERT_EQ(0u, send(8, 5, &head, kEncl, 0, &size));  // nothing written past the buffer (ASan)
}

TEST_F(Ir3Enclosure, TemperatureThresholdsWithinCriticalLimits) {
    const struct {
        uint8_t type, high, low;
        uint32_t rval;
    } cases[] = {
        {3, 70, 30, QX_ERR_INVALID_PARAMETER},  // only temperature sensors
        {4, 90, 30, QX_ERR_INVALID_PARAMETER},  // equal to high critical
        {4, 70, 20, QX_ERR_INVALID_PARAMETER},  // equal to low critical
        {4, 75, 30, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> in(32, 0);
        in[0] = c.high;
        in[1] = c.low;
        EXPECT_EQ(c.rval, send(8, 2, &in, kEncl, c.type)) << int(c.type) << " " << int(c.high);
    }
    std::vector<uint8_t> small(31);
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, send(8, 2, &small, kEncl, 4));
    // The accepted pair is kept in the temperature type's overall threshold.
    std::vector<uint8_t> config(kEnclConfigSize), page(2048);
    ASSERT_EQ(0u, GetEnclConfig(kCtrl, kEncl, config.data()));
    ASSERT_EQ(0u, GetEnclosurePages(kCtrl, kEncl, 5, 2048, page.data()));
    const uint8_t* overall = page.data() + SESEnclGetElemOffset(config.data(), 4, 0) - 4;
    EXPECT_EQ(90, overall[0]);
    EXPECT_EQ(75, overall[1]);
    EXPECT_EQ(30, overall[2]);
    EXPECT_EQ(20, overall[3]);
}

TEST_F(Ir3Enclosure, NullDataIsRefusedBeforeAnyPageIsRead) {
    for (uint8_t cmd : {1, 2, 5}) {
        QxLibCmdParam p = makeLibPacket(8, cmd, kCtrl, nullptr, 64);
        p.cmdParam_1b[8] = 4;
        EXPECT_EQ(static_cast<int>(QX_ERR_INCORRECT_DATA_POINTER), ProcessLibCommandIR3(&p)) << int(cmd);
    }
}

// Rewrites the driver's state between two commands (the driver reads its file again).
template <class Fn>
void editDriver(const std::string& dir, Fn fn) {
    Driver::instance().flush();
    json state = json::parse(std::ifstream(dir + "/driver.json"));
    fn(state);
    std::ofstream(dir + "/driver.json") << state.dump();
}

TEST_F(Ir3Enclosure, HealthCountsElementStatesOfTheEnclosure) {
    // SES element status words (first byte: the status code); slots and alarms are not counted.
    const json types = json::array({{{"type", 23}, {"count", 12}, {"status", {0x02000000}}},
                                    {{"type", 2}, {"count", 2}, {"status", {0x01000000, 0x02000000}}},
                                    {{"type", 3}, {"count", 3}, {"status", {0x03000000, 0x05000000, 0x01000000}}},
                                    {{"type", 4}, {"count", 1}, {"status", {0x06002D00}}},
                                    {{"type", 6}, {"count", 1}, {"status", {0x02000000}}},
                                    {{"type", 7}, {"count", 1}, {"status", {0x07000000}}}});
    json saved;
    editDriver(dir, [&](json& state) {
        json& e = state["adapters"][0]["topology"]["enclosures"][0];
        saved = e;
        e["ses"] = {{"types", types}};
    });
    // Group, status code, count: power supplies 0, cooling 1, temperature 2, SIMs 3.
    using Counts = std::vector<std::array<int, 3>>;
    auto check = [](const std::vector<uint8_t>& health, const Counts& want) {
        EXPECT_EQ(1u, rd16(health.data(), 14));  // one enclosure
        for (uint32_t g = 0; g < 4; ++g)
            for (uint32_t code = 1; code <= 7; ++code) {
                int n = 0;
                for (const auto& w : want)
                    if (w[0] == static_cast<int>(g) && w[1] == static_cast<int>(code)) n = w[2];
                EXPECT_EQ(n, rd16(health.data(), 16 + 16 * g + 2 * (code - 1))) << g << " " << code;
            }
        for (size_t at = 16 + 64; at < 2068; ++at) ASSERT_EQ(0, health[at]) << at;  // nothing past it
    };
    std::vector<uint8_t> health(2070, 0xEE);
    ASSERT_EQ(0u, send(1, 20, &health));
    check(health, {{0, 1, 1}, {0, 2, 1}, {1, 3, 1}, {1, 5, 1}, {1, 1, 1}, {2, 6, 1}, {3, 7, 1}});

    // The status read fails, and its one more ask, once the list has read its page: every element
    // of the four groups is counted as unknown, and the enclosure still counts.
    editDriver(dir, [](json& state) {
        state["faults"] = json::array({{{"scsiOpcode", 0x1C}, {"pageCode", 2}, {"after", 1}, {"count", 2}}});
    });
    health.assign(2070, 0xEE);
    ASSERT_EQ(0u, send(1, 20, &health));
    check(health, {{0, 6, 2}, {1, 6, 3}, {2, 6, 1}, {3, 6, 1}});

    editDriver(dir, [&](json& state) {
        state["adapters"][0]["topology"]["enclosures"][0] = saved;
        state.erase("faults");
    });
}

// A "shortReply" rule is spent on the first reads it names that the device answered: a read the
// driver failed (CHECK CONDITION from a drive, no device at the handle) leaves it for the next one.
// A read cut is asked once more: a rule for two cuts the read and its one more ask.
TEST_F(Ir3Enclosure, AShortReplyRuleIsSpentOnlyOnAnAnsweredRead) {
    const uint8_t statusPage[6] = {0x1C, 0x01, 0x02, 0x00, 0x08, 0x00};
    const uint32_t kUnderrun = QX_IOC_STATUS_BASE | 0x45;
    struct Failed {
        uint16_t handle;
        const char* why;
    };
    const Failed failedFirst[] = {{0x0B, "a drive answers CHECK CONDITION"}, {0x70, "no device has the handle"}};
    for (const Failed& f : failedFirst) {
        SCOPED_TRACE(f.why);
        editDriver(dir, [](json& state) {
            state["faults"] = json::array({{{"scsiOpcode", 0x1C}, {"pageCode", 2}, {"shortReply", 4}, {"count", 2}}});
        });
        uint8_t data[8];
        ScsiRead(kCtrl, f.handle, false, statusPage, 6, data, sizeof(data));
        EXPECT_EQ(kUnderrun, ScsiRead(kCtrl, 0x0A, false, statusPage, 6, data, sizeof(data)))
            << "the answered read is cut";
        EXPECT_EQ(QX_SUCCESS, ScsiRead(kCtrl, 0x0A, false, statusPage, 6, data, sizeof(data))) << "the rule is spent";
    }
    editDriver(dir, [](json& state) { state.erase("faults"); });
}

TEST_F(Ir3Enclosure, ShutdownSendsPowerSupplyControl) {
    std::vector<uint8_t> none(1);
    EXPECT_EQ(0u, send(8, 4, &none));
}

}  // namespace

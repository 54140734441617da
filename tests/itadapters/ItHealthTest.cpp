// Controller health and the device counts of the controller information, through the library's
// entry over the simulated IOC: an SES enclosure with drives, a drive in an unmanaged enclosure.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "itadapters/IocFixture.h"
#include "itadapters/IocRoute.h"
#include "itadapters/SesFixture.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItDispatch.h"
#include "libs/quarrix_it/ItHealth.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_it/QuarrixIt.h"

using namespace qxit;
using json = nlohmann::json;

namespace {

const uint32_t kCtrl = 0x05000000;

json page(uint8_t type, uint8_t number, std::vector<uint8_t> bytes, uint8_t ext = 0) {
    json p = {
        {"type", type}, {"number", number}, {"address", 0}, {"current", simcore::toHex(bytes.data(), bytes.size())}};
    if (ext != 0) p["extType"] = ext;
    return p;
}

// What the controller information needs: IOC page 0, manufacturing pages 0 and 5.
json infoPages() {
    std::vector<uint8_t> ioc0(28, 0), man0(76, 0), man5(32, 0);
    ioc0[3] = 1;
    ioc0[12] = 0x81, ioc0[13] = 0x1E, ioc0[14] = 0xE6;
    man0[3] = 9;
    man5[2] = 5, man5[3] = 9, man5[4] = 8;
    return json::array({page(1, 0, ioc0), page(9, 0, man0), page(9, 5, man5), ManPage7()});
}

using sesfixture::device;

// The SES enclosure of the fixture, the second of its fans critical, and a drive in an enclosure
// that no processor manages (management method 0).
json healthAdapter() {
    json a = sesfixture::sesAdapter();
    json& encl = a["topology"]["enclosures"][0];
    encl.erase("additionalStatus");
    encl["ses"] = {{"types", sesfixture::types(23, json::array({0x01000000u, 0x02000000u}))}};
    a["topology"]["enclosures"].push_back(
        {{"handle", 2}, {"logicalId", 0x500A0000000000E0ull}, {"flags", 0}, {"numSlots", 4}});
    a["topology"]["devices"].push_back(device(0x0E, "sas", 0x5000C504ull, 0, 2));
    a["pages"] = infoPages();
    return a;
}

class ItHealth : public iocfixture::IocFixture {
protected:
    void SetUp() override {
        adapter = healthAdapter();
        IocFixture::SetUp();
        ASSERT_NE(ctrl, nullptr);
        fake.onIoctl = [this](uint32_t request, uint8_t* r) {
            if (request != kIoctlMpiCommand) return 0;
            bool refuse = false;
            int status = CarryMpiToIoc(adapter, r, [&](const iocsim::Exchange& x) {
                // RECEIVE DIAGNOSTIC RESULTS of the status page, counted.
                if (x.frame[3] == 0x00 && x.frame[64] == 0x1C && x.frame[66] == 0x02)
                    refuse = ++statusReads >= refuseStatusRead && refuseStatusRead != 0;
            });
            return refuse ? 5 : status;
        };
        ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
        gQXSystemIT.initialised = 1;
    }
    void TearDown() override {
        gQXSystemIT.initialised = 0;
        IocFixture::TearDown();
    }

    uint32_t command(uint8_t type, uint8_t cmd, uint32_t size, uint32_t ctrlId = kCtrl, bool data = true) {
        out.assign(size + 16, 0xEE);
        QxLibCmdParam p = makeLibPacket(type, cmd, ctrlId, data ? out.data() : nullptr, size);
        return static_cast<uint32_t>(ProcessLibCommandIT(&p));
    }
    // Counter n - 1 of a group (0 power supplies, 1 fans, 2 sensors, 3 electronics) of enclosure k.
    uint16_t counter(uint32_t k, uint32_t group, uint32_t state) const {
        return rd16(out.data(), 16 + 64 * k + 16 * group + 2 * (state - 1));
    }

    std::vector<uint8_t> out;
    int statusReads = 0;
    int refuseStatusRead = 0;
};

TEST_F(ItHealth, ControllerInformationCountsThePresentDevicesAndDisks) {
    ASSERT_EQ(0u, command(1, 0, 2464));
    EXPECT_EQ(5, rd16(out.data(), 1478));  // the processor and four drives
    EXPECT_EQ(4, rd16(out.data(), 1480));
}

TEST_F(ItHealth, EnclosureElementsAreCountedByTheirStatus) {
    ASSERT_EQ(0u, command(1, 20, kCtrlHealthSize));
    EXPECT_EQ(1, rd16(out.data(), 8)) << "only the drive outside the SES enclosure is unmanaged";
    EXPECT_EQ(1, rd16(out.data(), 14));
    EXPECT_EQ(2, counter(0, 0, 1));
    EXPECT_EQ(2, counter(0, 1, 1));
    EXPECT_EQ(1, counter(0, 1, 2));
    EXPECT_EQ(3, counter(0, 2, 1));
    EXPECT_EQ(2, counter(0, 3, 1));
    // Nothing else: no other state, no alarm, the eighth counters and the second enclosure empty.
    uint32_t total = 0;
    for (uint32_t i = 16; i < 16 + 64 * 32; i += 2) total += rd16(out.data(), i);
    EXPECT_EQ(10u, total);
    EXPECT_EQ(0xEE, out[kCtrlHealthSize]);
}

TEST_F(ItHealth, AnEnclosureWhoseStatusCannotBeReadCountsEveryElementUndeterminable) {
    // The enclosure list reads the status page first; the health's own read is the second, refused
    // as its one more ask is.
    refuseStatusRead = 2;
    ASSERT_EQ(0u, command(1, 20, kCtrlHealthSize));
    EXPECT_EQ(3, statusReads);
    EXPECT_EQ(1, rd16(out.data(), 14));
    const uint16_t counts[4] = {2, 3, 3, 2};
    for (uint32_t g = 0; g < 4; ++g) {
        EXPECT_EQ(counts[g], counter(0, g, 6)) << g;
        EXPECT_EQ(0, counter(0, g, 1)) << g;
    }
}

TEST_F(ItHealth, SystemHealthHoldsOneEntryPerController) {
    ASSERT_EQ(0u, command(0, 5, kSystemHealthSize));
    EXPECT_EQ(1, rd16(out.data(), 0));
    EXPECT_EQ(1, rd16(out.data(), 4 + 8));
    EXPECT_EQ(1, rd16(out.data(), 4 + 14));
    EXPECT_EQ(0, rd16(out.data(), 4 + kCtrlHealthSize + 14));
}

TEST_F(ItHealth, PacketChecksAndAControllerWithoutEnclosures) {
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, command(1, 20, kCtrlHealthSize - 1));
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, command(1, 20, kCtrlHealthSize, kCtrl, false));
    EXPECT_EQ(QX_ERR_INVALID_CTRL, command(1, 20, kCtrlHealthSize, kCtrl + 1));
    adapter["topology"]["enclosures"].erase(0);
    adapter["topology"]["devices"] = json::array({device(0x0E, "sas", 0x5000C504ull, 0, 2)});
    ASSERT_EQ(0u, UpdateCtrlCache(ctrl));
    ASSERT_EQ(0u, command(1, 20, kCtrlHealthSize));
    EXPECT_EQ(1, rd16(out.data(), 8));
    EXPECT_EQ(0, rd16(out.data(), 14));
}

}  // namespace

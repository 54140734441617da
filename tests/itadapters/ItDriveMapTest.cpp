// The operating system's drive map (command 1.21) through the library's entry: the drives' pages
// 0x83 from the simulated IOC matched against the OS devices of the host's storage view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "itadapters/DrivePage83.h"
#include "itadapters/FakePlatform.h"
#include "itadapters/IocRoute.h"
#include "itadapters/LibraryState.h"
#include "itadapters/OsViewPlatform.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "quarrix_it/QuarrixIt.h"
#include "qxcore/QxDriveMap.h"

using namespace qxit;
using json = nlohmann::json;

namespace {

const uint32_t kCtrl = 0x05000000;
const uint32_t kMapSize = qxcore::kDriveMapSize;

json disk(uint32_t handle, uint64_t address, uint32_t slot) {
    return {{"handle", handle}, {"kind", "sas"}, {"sasAddress", address}, {"enclosure", 1}, {"slot", slot}};
}

// A path is {channel, target, LUN}: {1, 9, 2} comes back in the map as LUN 2, channel 1, target 9.
// The default path puts a device at channel 0, target 3, LUN 0.
json osDevice(const std::string& uid, const std::string& vpd, json paths = json::array({{0, 3, 0}})) {
    return {{"uid", uid}, {"vpd83", vpd}, {"paths", paths}};
}

class ItDriveMap : public ::testing::Test {
protected:
    // The fake platform goes in first, since the later steps run against it. The topology and the
    // ioctl hook have to stand before UpdateCtrlCache, which reads the drives through them, and
    // PCI bus 5 has to equal the bus that view() gives the OS adapter.
    void SetUp() override {
        previous = installItPlatform(&platform);
        DebugInit();
        ctrl = ResetWithOneController(kCtrl, 3);
        ASSERT_NE(nullptr, ctrl);
        ctrl->pciBus = 5;
        adapter = {
            {"topology",
             {{"enclosures", json::array({{{"handle", 1}, {"flags", 0}, {"numSlots", 4}}})},
              {"devices", json::array({disk(0x0B, 0x5000C50000000001ull, 0), disk(0x0C, 0x5000C50000000002ull, 1)})}}}};
        platform.onIoctl = [this](uint32_t request, uint8_t* r) {
            return request == kIoctlMpiCommand ? CarryMpiToIoc(adapter, r) : 0;
        };
        ASSERT_EQ(0u, UpdateCtrlCache(ctrl));
        gQXSystemIT.initialised = 1;
    }
    // The cached controllers are released while the fake platform is still installed; the previous
    // platform comes back last.
    void TearDown() override {
        gQXSystemIT.initialised = 0;
        CleanCtrls();
        installItPlatform(previous);
    }

    // A call replaces the whole view, so nothing traced by an earlier one remains.
    void view(const json& devices) {
        json a = {{"bus", 5}, {"device", 0}, {"function", 0}, {"name", "vmhba2"}, {"devices", devices}};
        platform.os.reset(new iocsim::OsView(json{{"adapters", json::array({a})}}));
    }
    // The buffer has its full length whatever size is passed, so a size one byte short tests the
    // claimed length alone. The 0xEE fill shows afterwards which bytes the command wrote.
    uint32_t driveMap(uint32_t size = kMapSize, bool data = true) {
        map.assign(kMapSize, 0xEE);
        QxLibCmdParam p = makeLibPacket(1, 21, kCtrl, data ? map.data() : nullptr, size);
        return static_cast<uint32_t>(ProcessLibCommandIT(&p));
    }
    uint16_t idOf(uint16_t handle) {
        QX_IT_PD_INFO_S* e = FindPdByTarget(ctrl, handle);
        return e != nullptr ? e->deviceId : 0xFFFF;
    }
    // A 4-byte count precedes records of 36 bytes: record 0 starts at byte 4, record 1 at byte 40.
    const uint8_t* entry(uint32_t i) const { return map.data() + 4 + 36 * i; }
    // The explicit length keeps padding NULs in the string, so they take part in the comparison.
    std::string tail(uint32_t i) const { return std::string(reinterpret_cast<const char*>(entry(i) + 16), 16); }

    // The IOC's adapter, and the host's storage view beside it.
    OsViewPlatform<FakePlatform> platform;
    ItPlatform* previous = nullptr;
    QX_IT_CTRL_S* ctrl = nullptr;
    json adapter;
    std::vector<uint8_t> map;
};

// The first OS device reports an address that no simulated drive has, so it gets no entry and the
// second device becomes entry 0. Of a long uid the last 16 characters are kept
// (naa.5000c50000000002 gives 5000c50000000002); the 13 characters of mpx.vmhba2:C0 are filled up
// with three NULs.
TEST_F(ItDriveMap, OsDevicesWithADrivesPageAreItsEntries) {
    view(json::array({osDevice("t10.ATA_____OTHER_DISK________", itadapters::sasDrivePage83(0x5000C500000000FFull)),
                      osDevice("naa.5000c50000000002", itadapters::sasDrivePage83(0x5000C50000000002ull),
                               json::array({{1, 9, 2}, {0, 4, 2}})),
                      osDevice("mpx.vmhba2:C0", itadapters::sasDrivePage83(0x5000C50000000001ull))}));
    ASSERT_EQ(0u, driveMap());
    ASSERT_EQ(2u, rd32(map.data(), 0));
    // In the OS's order, each with its first path: LUN, channel, target.
    EXPECT_EQ(idOf(0x0C), rd16(entry(0), 0));
    EXPECT_EQ(0, rd16(entry(0), 2));
    EXPECT_EQ(2u, rd32(entry(0), 4));
    EXPECT_EQ(1u, rd32(entry(0), 8));
    EXPECT_EQ(9u, rd32(entry(0), 12));
    EXPECT_EQ("5000c50000000002", tail(0));
    EXPECT_EQ(0u, rd32(entry(0), 32));
    EXPECT_EQ(idOf(0x0B), rd16(entry(1), 0));
    EXPECT_EQ(std::string("mpx.vmhba2:C0\0\0\0", 16), tail(1));
    EXPECT_EQ(0, map[4 + 36 * 2]) << "the record is cleared first";
}

TEST_F(ItDriveMap, FailedStorageQueriesLeaveTheMapAsFarAsItGotAndTheCommandSucceeds) {
    json bad = osDevice("naa.bad", itadapters::sasDrivePage83(1));
    bad["vpdFails"] = true;
    view(json::array({osDevice("naa.5000c50000000002", itadapters::sasDrivePage83(0x5000C50000000002ull)), bad,
                      osDevice("naa.5000c50000000001", itadapters::sasDrivePage83(0x5000C50000000001ull))}));
    // Called directly because the command answers 0 even when the storage query fails. The bad
    // device stands second: the first is already counted, the third is not reached, and the count
    // stays 1.
    std::vector<uint8_t> direct(kMapSize, 0xEE);
    EXPECT_EQ(qxcore::kDriveMapFailed, GetDriveMapInfoFunc(kCtrl, direct.data()));
    EXPECT_EQ(1u, rd32(direct.data(), 0));
    ASSERT_EQ(0u, driveMap());
    EXPECT_EQ(1u, rd32(map.data(), 0));

    // An adapter without a PCI address: nothing the OS could be asked about.
    ctrl->pciBus = 0;
    EXPECT_EQ(qxcore::kDriveMapFailed, GetDriveMapInfoFunc(kCtrl, direct.data()));
    // The buffer still held 1 from the call before, so a 0 shows that the count is reset even on
    // this failure.
    EXPECT_EQ(0u, rd32(direct.data(), 0));
    EXPECT_EQ(QX_ERR_INVALID_CTRL, GetDriveMapInfoFunc(kCtrl + 1, direct.data()));
}

TEST_F(ItDriveMap, WithoutDrivesTheOsIsNotAsked) {
    adapter["topology"]["devices"] = json::array();
    // SetUp filled the cache with two drives; without this second refresh they would still be
    // known.
    ASSERT_EQ(0u, UpdateCtrlCache(ctrl));
    view(json::array({osDevice("naa.5000c50000000002", itadapters::sasDrivePage83(0x5000C50000000002ull))}));
    ASSERT_EQ(0u, driveMap());
    EXPECT_EQ(0u, rd32(map.data(), 0));
    EXPECT_TRUE(platform.os->trace().empty());
}

TEST_F(ItDriveMap, ShortOrMissingBuffersAreRefused) {
    view(json::array());
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, driveMap(kMapSize - 1));
    EXPECT_EQ(0xEE, map[0]);
    // The size is the full one here, so the missing pointer alone causes the refusal.
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, driveMap(kMapSize, false));
}

}  // namespace

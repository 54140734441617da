// The OS disk nodes of the IR3 library over the host's storage view: node names by device number,
// SCSI addresses checked against the controller's host, INQUIRY of a node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/QxLibStatus.h"
#include "ir3/Ir3OsPlatform.h"
#include "libs/quarrix_ir3/Ir3OsDisks.h"
#include "platform/simcore/StateFile.h"

using namespace qxir3;
using json = nlohmann::json;

namespace {

const uint32_t kHost = 3;
const std::vector<uint8_t> kPage83 = {0x00, 0x83, 0x00, 0x0C, 0x01, 0x03, 0x00, 0x08,
                                      0x60, 0x0A, 0x0B, 0x80, 0x00, 0x11, 0x22, 0x33};

class Ir3OsDisks : public ::testing::Test {
protected:
    void SetUp() override {
        json a = {{"bus", 6},
                  {"name", "vmhba3"},
                  {"host", kHost},
                  {"devices", json::array({{{"uid", "naa.600a0b8000112233"},
                                            {"node", "sda"},
                                            {"vpd83", simcore::toHex(kPage83.data(), kPage83.size())},
                                            {"paths", json::array({{2, 7, 1}})}},
                                           {{"uid", "naa.broken"}, {"node", "sdab"}, {"vpdFails", true}}})}};
        platform.os.reset(new iocsim::OsView(json{{"adapters", json::array({a})}}));
        previous = installItPlatform(&platform);
    }
    void TearDown() override { installItPlatform(previous); }

    Ir3OsPlatform platform;
    ItPlatform* previous = nullptr;
};

TEST(Ir3OsDiskNames, DeviceNumbersNameOneOrTwoLetters) {
    const struct {
        uint32_t n;
        const char* letters;
    } cases[] = {{0, "a"}, {25, "z"}, {26, "aa"}, {27, "ab"}, {51, "az"}, {52, "ba"}, {701, "zz"}};
    for (const auto& c : cases) {
        char letters[kDiskLettersSize] = {0};
        EXPECT_EQ(0u, get_os_device_name_from_device_number(c.n, letters)) << c.n;
        EXPECT_STREQ(c.letters, letters) << c.n;
    }
    char letters[kDiskLettersSize] = {'x', 0, 0};
    EXPECT_EQ(QX_ERR_DEVICE_NUMBER, get_os_device_name_from_device_number(702, letters));
    EXPECT_EQ('x', letters[0]);
}

TEST_F(Ir3OsDisks, TheScsiAddressOfANodeOnTheControllersHost) {
    uint8_t record[kScsiAddressSize] = {0};
    char name[kDiskNodeNameSize] = {0};
    ASSERT_EQ(0u, GetDeviceSCSIAddress(kHost, 0, record, name));
    EXPECT_STREQ("/dev/sda", name);
    EXPECT_EQ((std::vector<uint8_t>{kHost, 2, 7, 1}), std::vector<uint8_t>(record + 4, record + 8));
    // The same disk seen from another controller's host.
    EXPECT_EQ(QX_ERR_OTHER_HOST, GetDeviceSCSIAddress(kHost + 1, 0, record, name));
    // No such node, no such device number.
    EXPECT_EQ(QX_ERR_OS_FILE_FAILED, GetDeviceSCSIAddress(kHost, 1, record, name));
    EXPECT_STREQ("/dev/sdb", name);
    EXPECT_EQ(QX_ERR_DEVICE_NUMBER, GetDeviceSCSIAddress(kHost, 702, record, name));
}

TEST_F(Ir3OsDisks, InquiryOfANodeFillsAtMostTheCallersLength) {
    const struct {
        const char* name;
        uint8_t page;
        uint32_t length;
        uint32_t written;  // bytes of the reply copied
    } cases[] = {{"page 0x83", 0x83, 96, 96}, {"short buffer", 0x83, 12, 12}, {"length modulo 256", 0x83, 300, 44}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer(320, 0xEE);
        ASSERT_EQ(0u, FireScsiInquiryByDevNum(0, c.page, c.length, buffer.data()));
        std::vector<uint8_t> want(c.written, 0);
        std::memcpy(want.data(), kPage83.data(), std::min<size_t>(kPage83.size(), c.written));
        EXPECT_EQ(want, std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.written));
        EXPECT_EQ(0xEE, buffer[c.written]);
    }
    // The standard page: a disk of the simulated vendor.
    std::vector<uint8_t> standard(96, 0xEE);
    ASSERT_EQ(0u, FireSCSIInquiryByDevName("/dev/sda", 0, 96, standard.data()));
    EXPECT_EQ(0, standard[0]);
    EXPECT_EQ("SIMVEND ", std::string(reinterpret_cast<char*>(standard.data() + 8), 8));
    // A node whose device does not answer, one that does not exist, a number without a name.
    EXPECT_EQ(0xFFFFFFFFu, FireScsiInquiryByDevNum(27, 0x83, 96, standard.data()));
    EXPECT_EQ(0xFFFFFFFFu, FireSCSIInquiryByDevName("/dev/sdq", 0x83, 96, standard.data()));
    EXPECT_EQ(QX_ERR_DEVICE_NUMBER, FireScsiInquiryByDevNum(702, 0x83, 96, standard.data()));
}

}  // namespace

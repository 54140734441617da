// Pass-through commands 6.0, 6.1, 6.2, 6.4 and 6.5 through the library to the simulated IOC's
// devices: requests built, header lengths bounded, sense and busy retries, replies copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "itadapters/IocFixture.h"
#include "libs/quarrix_it/ItDcmd.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItDispatch.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPassthru.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simcore/StateFile.h"

using namespace qxit;
using json = nlohmann::json;

namespace {

const uint32_t kCtrl = 0x05000000;
const uint64_t kExpanderAddress = 0x500A000000000001ull;

json device(uint32_t handle, const char* kind, uint64_t address, uint32_t slot) {
    return {{"handle", handle},  {"kind", kind},         {"sasAddress", address},
            {"enclosure", 1},    {"slot", slot},         {"parent", 0x09},
            {"phy", slot},       {"product", "PT DISK"}, {"serial", "SER" + std::to_string(slot)},
            {"revision", "R001"}};
}

json adapterWithDevices() {
    json devices = json::array({
        {{"handle", 0x09}, {"kind", "expander"}, {"sasAddress", kExpanderAddress}, {"enclosure", 1}, {"numPhys", 16}},
        device(0x0B, "sas", 0x5000C50000000001ull, 0),
        device(0x0C, "sata", 0x5000C50000000002ull, 1),
        device(0x20, "nvme", 0x0025380000000006ull, 2),
    });
    devices[2]["model"] = "PT SATA MODEL";
    json enclosure = {{"handle", 1}, {"logicalId", 0x500A0000000000F0ull}, {"flags", 1}, {"numSlots", 12}};
    return {{"topology", {{"enclosures", json::array({enclosure})}, {"devices", devices}}}};
}

// What one request to the simulated IOC carried.
struct Sent {
    uint8_t function;
    uint32_t replySize;
    uint32_t senseSize;
};

class ItPassthru : public iocfixture::IocFixture {
protected:
    void SetUp() override {
        adapter = adapterWithDevices();
        IocFixture::SetUp();
        ASSERT_NE(ctrl, nullptr);
        ctrl->m_iocFactsReply[54] = 32;
        fake.onIoctl = [this](uint32_t request, uint8_t* r) {
            if (request != kIoctlMpiCommand) return 0;
            return CarryMpiToIoc(adapter, r, [this](const iocsim::Exchange& x) {
                sent.push_back({x.frame[3], x.replySize, x.senseSize});
            });
        };
        ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
        sent.clear();
        fake.slept.clear();
        gQXSystemIT.initialised = 1;
    }
    void TearDown() override {
        gQXSystemIT.initialised = 0;
        IocFixture::TearDown();
    }

    // Device id of the cache entry with the device handle.
    uint16_t idOf(uint16_t handle) {
        for (uint32_t i = 0; i < ctrl->m_count; ++i)
            if (PdCacheOfSlot(0)->m_pdInfo[i].devHandle == handle) return PdCacheOfSlot(0)->m_pdInfo[i].deviceId;
        ADD_FAILURE() << "no device with handle " << handle;
        return 0xFFFF;
    }
    json& dev(uint16_t handle) {
        for (json& d : adapter["topology"]["devices"])
            if (d["handle"] == handle) return d;
        return adapter;
    }
    uint32_t run(uint8_t cmd, std::vector<uint8_t>& block, uint32_t size = 0) {
        QxLibCmdParam p;
        std::memset(&p, 0, sizeof(p));
        p.cmdType = kPassThru;
        p.cmd = cmd;
        p.ctrlId = kCtrl;
        p.dataSize = size != 0 ? size : static_cast<uint32_t>(block.size());
        p.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block.data()));
        return static_cast<uint32_t>(ProcessLibCommandIT(&p));
    }
    size_t sentOf(uint8_t function) {
        return std::count_if(sent.begin(), sent.end(), [function](const Sent& s) { return s.function == function; });
    }

    // A SCSI block for the device with the CDB; data length bytes after the header.
    std::vector<uint8_t> scsi(uint16_t deviceId, std::vector<uint8_t> cdb, uint8_t direction, uint32_t length) {
        std::vector<uint8_t> b(kScsiHeader + length, 0);
        wr16(b.data(), 0, deviceId);
        b[2] = 1;
        b[4] = direction;
        b[11] = static_cast<uint8_t>(cdb.size());
        std::memcpy(&b[12], cdb.data(), std::min<size_t>(cdb.size(), 16));
        wr32(b.data(), 60, length);
        return b;
    }
    std::vector<uint8_t> inquiry(uint16_t deviceId) { return scsi(deviceId, {0x12, 0, 0, 0, 96, 0}, 2, 96); }

    std::vector<Sent> sent;
};

TEST_F(ItPassthru, ScsiReadReturnsTheDevicesData) {
    std::vector<uint8_t> b = inquiry(idOf(0x0B));
    ASSERT_EQ(run(0, b), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[kScsiHeader + 32]), 4), "R001");
    EXPECT_EQ(b[10], 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].replySize, 256u);
    EXPECT_EQ(sent[0].senseSize, 256u);
}

TEST_F(ItPassthru, ScsiBlocksThatDoNotFitAreRefusedBeforeAnyRequest) {
    struct Case {
        const char* name;
        uint16_t deviceId;
        uint8_t direction, cdbLength;
        uint32_t length, dataSize;
        uint32_t status;
    } cases[] = {
        {"direction both", 0, 3, 6, 96, 0, 0x8104},
        {"device not cached", 77, 2, 6, 96, 0, 0x820C},
        {"CDB longer than 16", 0, 2, 17, 96, 0, 0x800C},
        {"data length past dataSize", 0, 2, 6, 97, 64 + 96, 0x800C},
        {"dataSize below the header", 0, 2, 6, 0, 63, 0x800C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = inquiry(c.deviceId == 0 ? idOf(0x0B) : c.deviceId);
        b[4] = c.direction;
        b[11] = c.cdbLength;
        wr32(b.data(), 60, c.length);
        EXPECT_EQ(run(0, b, c.dataSize), c.status);
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(ItPassthru, SenseDecidesBetweenRetryAndAnswer) {
    struct Case {
        const char* name;
        uint8_t format, key, asc, ascq;
        uint32_t times;
        uint32_t status;
        size_t sends;
        uint8_t scsiStatus;
    } cases[] = {
        {"becoming ready, fixed format", 0x70, 2, 4, 1, 2, 0, 3, 0},
        {"becoming ready, descriptor format", 0x72, 2, 4, 1, 1, 0, 2, 0},
        {"power on or reset", 0x70, 6, 0x29, 0, 1, 0, 2, 0},
        {"unit attention 2A/10", 0x70, 6, 0x2A, 0x10, 1, 0, 2, 0},
        {"manual intervention: no retry", 0x70, 2, 4, 3, 5, 0, 1, 2},
        {"unknown sense format: illegal request, no retry", 0x7F, 2, 4, 1, 5, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        fake.slept.clear();
        dev(0x0B)["sense"] = {
            {"format", c.format}, {"key", c.key}, {"asc", c.asc}, {"ascq", c.ascq}, {"times", c.times}};
        std::vector<uint8_t> b = inquiry(idOf(0x0B));
        EXPECT_EQ(run(0, b), c.status);
        EXPECT_EQ(sentOf(0x00), c.sends);
        EXPECT_EQ(fake.slept, std::vector<uint32_t>(c.sends - 1, 1000));
        EXPECT_EQ(b[10], c.scsiStatus);
        // The sense of the last CHECK CONDITION stays in the header.
        EXPECT_EQ(b[28], c.format);
        dev(0x0B).erase("sense");
    }
}

TEST_F(ItPassthru, BusyDeviceIsSentRetryCountPlusOneTimes) {
    dev(0x0B)["sense"] = {{"key", 2}, {"asc", 4}, {"ascq", 1}};
    std::vector<uint8_t> b = inquiry(idOf(0x0B));
    EXPECT_EQ(run(0, b), kErrScsiBusy);
    EXPECT_EQ(sentOf(0x00), 21u);
    EXPECT_EQ(fake.slept.size(), 21u);
    EXPECT_EQ(b[28 + 2] & 0x0F, 2);
    EXPECT_EQ(b[28 + 12], 4);
}

TEST_F(ItPassthru, ModePage19AndTheAtaInformationPage) {
    // MODE SENSE(6) of the protocol-specific port page: SAS for a SAS drive.
    std::vector<uint8_t> b = scsi(idOf(0x0B), {0x1A, 0x08, 0x19, 0, 64, 0}, 2, 64);
    ASSERT_EQ(run(0, b), 0u);
    EXPECT_EQ(b[10], 0);
    EXPECT_EQ(b[kScsiHeader + 4] & 0x3F, 0x19);
    EXPECT_EQ(b[kScsiHeader + 4 + 2] & 0x0F, 6);
    // VPD 0x89 of the SATA drive carries its IDENTIFY data from byte 60.
    b = scsi(idOf(0x0C), {0x12, 1, 0x89, 0x02, 0x3C, 0}, 2, 572);
    ASSERT_EQ(run(0, b), 0u);
    EXPECT_EQ(b[kScsiHeader + 1], 0x89);
    EXPECT_EQ(b[kScsiHeader + 56], 0xEC);
    EXPECT_EQ(b[kScsiHeader + 60 + 54 + 1], 'P');
    // A SAS drive has no such page.
    b = scsi(idOf(0x0B), {0x12, 1, 0x89, 0x02, 0x3C, 0}, 2, 572);
    ASSERT_EQ(run(0, b), 0u);
    EXPECT_EQ(b[10], 2);
}

TEST_F(ItPassthru, ShortReadLowersTheDataLength) {
    dev(0x0B)["underrun"] = 40;
    std::vector<uint8_t> b = inquiry(idOf(0x0B));
    ASSERT_EQ(run(0, b), 0u);
    EXPECT_EQ(rd32(b.data(), 60), 40u);
}

TEST_F(ItPassthru, RemovedDeviceAnswersNotThere) {
    std::vector<uint8_t> b = inquiry(idOf(0x0B));
    adapter["topology"]["devices"].erase(1);
    EXPECT_EQ(run(0, b), kErrDeviceGone);
    EXPECT_EQ(sentOf(0x00), 1u);
}

TEST_F(ItPassthru, SataIdentifyThroughBothRoads) {
    // ATA PASS-THROUGH(12) inside a SCSI block.
    std::vector<uint8_t> b = scsi(idOf(0x0C), {0xA1, 0x08, 0x0E, 0, 1, 0, 0, 0, 0xA0, 0xEC, 0, 0}, 2, 512);
    ASSERT_EQ(run(0, b), 0u);
    std::string model;
    for (int i = 0; i < 14; i += 2)
        model += {static_cast<char>(b[kScsiHeader + 54 + i + 1]), static_cast<char>(b[kScsiHeader + 54 + i])};
    EXPECT_EQ(model.substr(0, 13), "PT SATA MODEL");
    // The STP block: a register FIS, a 28-byte response, then the data.
    std::vector<uint8_t> s(kStpHeader + kMaxStpResponse + 512, 0);
    s[0] = static_cast<uint8_t>(idOf(0x0C));
    s[1] = 2;
    s[8] = 0x27;
    s[9] = 0x80;
    s[10] = 0xEC;
    wr32(s.data(), 32, kMaxStpResponse);
    wr32(s.data(), 36, 512);
    ASSERT_EQ(run(2, s), 0u);
    EXPECT_EQ(s[kStpHeader], 0x34);
    EXPECT_EQ(s[kStpHeader + 2], 0x50);
    EXPECT_EQ(rd32(s.data(), kStpHeader + 24), 512u);
    EXPECT_EQ(0, std::memcmp(&s[kStpHeader + kMaxStpResponse + 54], &b[kScsiHeader + 54], 40));
    EXPECT_EQ(sent.back().replySize, 48u);
}

TEST_F(ItPassthru, StpLengthsAreBounded) {
    struct Case {
        const char* name;
        uint16_t handle;
        uint32_t response, length, dataSize;
        uint32_t status;
    } cases[] = {
        {"response past the reply", 0x0C, 29, 0, 0, 0x800C},
        {"data past dataSize", 0x0C, 28, 513, 40 + 28 + 512, 0x800C},
        {"dataSize below the header", 0x0C, 0, 0, 39, 0x800C},
        {"a SAS drive is no STP target", 0x0B, 28, 512, 0, 0x4004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> s(kStpHeader + 28 + 512, 0);
        s[0] = static_cast<uint8_t>(idOf(c.handle));
        s[1] = 2;
        s[8] = 0x27;
        s[10] = 0xEC;
        wr32(s.data(), 32, c.response);
        wr32(s.data(), 36, c.length);
        EXPECT_EQ(run(2, s, c.dataSize), c.status);
    }
    EXPECT_EQ(sentOf(0x1C), 1u);
}

// An SMP block: address, timeout and port, room for the response, then the request frame.
std::vector<uint8_t> smp(uint64_t address, std::vector<uint8_t> request, uint32_t responseLength, bool explicitPort) {
    std::vector<uint8_t> b(kSmpHeader + responseLength + request.size(), 0);
    wr32(b.data(), 0, static_cast<uint32_t>(address));
    wr32(b.data(), 4, static_cast<uint32_t>(address >> 32));
    if (explicitPort)
        wr16(b.data(), 8, 10);
    else
        wr16(b.data(), 10, 10);
    wr32(b.data(), 16, responseLength);
    wr32(b.data(), 20, static_cast<uint32_t>(request.size()));
    std::memcpy(&b[kSmpHeader + responseLength], request.data(), request.size());
    return b;
}

TEST_F(ItPassthru, SmpReportGeneralAndDiscover) {
    std::vector<uint8_t> b = smp(kExpanderAddress, {0x40, 0x00, 0, 0}, 32, true);
    ASSERT_EQ(run(5, b), 0u);
    EXPECT_EQ(b[kSmpHeader + 2], 0);
    EXPECT_EQ(b[kSmpHeader + 9], 16);
    EXPECT_EQ(sent.back().replySize, 56u);
    // DISCOVER of phy 1: the SATA drive.
    std::vector<uint8_t> d = smp(kExpanderAddress, {0x40, 0x10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 64, false);
    ASSERT_EQ(run(1, d), 0u);
    EXPECT_EQ(d[kSmpHeader + 9], 1);
    EXPECT_EQ(d[kSmpHeader + 12] >> 4, 1);
    EXPECT_EQ(d[kSmpHeader + 15] & 0x01, 1);
    EXPECT_EQ(d[kSmpHeader + 31], 0x02);
    // A phy the expander lacks.
    d = smp(kExpanderAddress, {0x40, 0x10, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0}, 64, false);
    ASSERT_EQ(run(1, d), 0u);
    EXPECT_EQ(d[kSmpHeader + 2], 0x10);
}

TEST_F(ItPassthru, SmpResponseRoomAndAddress) {
    // No room for a response: a 28-byte reply, nothing copied past the request.
    std::vector<uint8_t> b = smp(kExpanderAddress, {0x40, 0x00, 0, 0}, 0, false);
    EXPECT_EQ(run(1, b), kErrSmpOverrun);
    EXPECT_EQ(sent.back().replySize, 28u);
    EXPECT_EQ(b[kSmpHeader], 0x40);
    // A smaller room than the response: the room's worth, with the overrun status.
    b = smp(kExpanderAddress, {0x40, 0x00, 0, 0}, 12, false);
    EXPECT_EQ(run(1, b), kErrSmpOverrun);
    EXPECT_EQ(b[kSmpHeader + 9], 16);
    // An address no expander has.
    b = smp(0x1234, {0x40, 0x00, 0, 0}, 32, false);
    EXPECT_EQ(run(1, b), 0x4043u);
    size_t before = sent.size();
    // Lengths past dataSize.
    b = smp(kExpanderAddress, {0x40, 0x00, 0, 0}, 32, false);
    EXPECT_EQ(run(1, b, static_cast<uint32_t>(b.size()) - 1), 0x800Cu);
    EXPECT_EQ(run(5, b, 23), 0x800Cu);
    EXPECT_EQ(sent.size(), before);
}

// An NVMe block with an admin command of 64 bytes.
std::vector<uint8_t> nvme(uint16_t deviceId, uint8_t opcode, uint8_t cns, uint32_t length) {
    std::vector<uint8_t> b(kNvmeHeader + length, 0);
    wr16(b.data(), 0, deviceId);
    b[2] = 2;
    wr16(b.data(), 6, 180);
    wr16(b.data(), 8, 64);
    b[10] = opcode;
    b[10 + 2] = 0x34;
    b[10 + 40] = cns;
    wr16(b.data(), 140, 16);
    wr32(b.data(), 224, length);
    return b;
}

TEST_F(ItPassthru, NvmeIdentifyAndErrorResponse) {
    std::vector<uint8_t> b = nvme(idOf(0x20), 0x06, 1, 4096);
    ASSERT_EQ(run(4, b), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[kNvmeHeader + 24]), 7), "PT DISK");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[kNvmeHeader + 64]), 4), "R001");
    EXPECT_EQ(sent.back().replySize, 24u);
    EXPECT_EQ(sent.back().senseSize, 16u);
    // An opcode the drive does not know: the completion entry in the header.
    b = nvme(idOf(0x20), 0x7F, 0, 16);
    ASSERT_EQ(run(4, b), 0u);
    EXPECT_EQ(b[142 + 12], 0x34);
    EXPECT_EQ(rd16(b.data(), 142 + 14) >> 1, 0x01);
    EXPECT_EQ(rd16(b.data(), 176 + 16), 1);
}

TEST_F(ItPassthru, NvmeLengthsAreCheckedBeforeAnyRequest) {
    size_t before = sent.size();
    std::vector<uint8_t> b = nvme(idOf(0x20), 0x06, 1, 64);
    wr16(b.data(), 8, 129);
    EXPECT_EQ(run(4, b), 0x800Cu);
    b = nvme(idOf(0x20), 0x06, 1, 64);
    wr16(b.data(), 140, 33);
    EXPECT_EQ(run(4, b), 0x800Cu);
    b = nvme(idOf(0x20), 0x06, 1, 64);
    EXPECT_EQ(run(4, b, kNvmeHeader + 63), 0x800Cu);
    b = nvme(idOf(0x20), 0x06, 1, 64);
    b[2] = 3;
    EXPECT_EQ(run(4, b), kErrInvalidDirection);
    EXPECT_EQ(run(4, b, kNvmeHeader - 1), 0x800Cu);
    EXPECT_EQ(sent.size(), before);
}

// WRITE BUFFER segments, as the drive firmware download sends them.
std::vector<uint8_t> image(const char* revision, uint32_t size) {
    std::vector<uint8_t> b(size, 0x5A);
    std::memcpy(b.data(), "SIMDRVFW", 8);
    std::memcpy(b.data() + 8, revision, 4);
    wr32(b.data(), 12, size);
    return b;
}

TEST_F(ItPassthru, MicrocodeIsStagedInOrderAndActivated) {
    uint16_t id = idOf(0x0B);
    std::vector<uint8_t> fw = image("R002", 0x9000);
    auto segment = [&](uint8_t mode, uint32_t offset, uint32_t length) {
        std::vector<uint8_t> b =
            scsi(id,
                 {0x3B, mode, 0, static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 8),
                  static_cast<uint8_t>(offset), static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
                  static_cast<uint8_t>(length), 0},
                 1, length);
        if (length != 0) std::memcpy(&b[kScsiHeader], &fw[offset], length);
        EXPECT_EQ(run(0, b), 0u);
        return b[10] == 0 ? 0 : b[28 + 12];
    };
    // Deferred: nothing changes until the activation.
    EXPECT_EQ(segment(0x0E, 0, 0x8000), 0);
    EXPECT_EQ(segment(0x0E, 0x8000, 0x1000), 0);
    EXPECT_EQ(dev(0x0B)["revision"], "R001");
    EXPECT_EQ(segment(0x0F, 0, 0), 0);
    EXPECT_EQ(dev(0x0B)["revision"], "R002");
    std::vector<uint8_t> b = inquiry(id);
    ASSERT_EQ(run(0, b), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[kScsiHeader + 32]), 4), "R002");
    // Nothing staged: the activation is refused.
    EXPECT_EQ(segment(0x0F, 0, 0), 0x2C);
    // A segment out of order is refused and the staging dropped.
    fw = image("R003", 0x9000);
    EXPECT_EQ(segment(0x07, 0, 0x8000), 0);
    EXPECT_EQ(segment(0x07, 0x8800, 0x800), 0x24);
    EXPECT_EQ(dev(0x0B)["revision"], "R002");
    // Mode 7 activates with its last segment.
    EXPECT_EQ(segment(0x07, 0, 0x8000), 0);
    EXPECT_EQ(segment(0x07, 0x8000, 0x1000), 0);
    EXPECT_EQ(dev(0x0B)["revision"], "R003");
    // Not an image.
    fw.assign(0x200, 0);
    EXPECT_EQ(segment(0x05, 0, 0x200), 0x26);
}

TEST_F(ItPassthru, PreparingADownloadGivesZeroMissingDelaysTheirDefaults) {
    std::vector<uint8_t> page1(32, 0);
    page1[3] = 0x0F;
    page1[6] = 0x10;
    page1[19] = 7;
    adapter["pages"] = json::array({{{"type", 15},
                                     {"extType", 0x10},
                                     {"number", 1},
                                     {"address", 0},
                                     {"attributes", 0x10},
                                     {"current", simcore::toHex(page1.data(), page1.size())}}});
    auto prepare = [&](uint16_t deviceId) {
        std::vector<uint8_t> context(1032, 0);
        QX_DCMD_INPUT_S input = {};
        input.dataLength = 1032;
        input.opcode = 0x01130200;
        input.direction = 1;
        input.mbox[0] = deviceId;
        input.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context.data()));
        QxLibCmdParam p = makeLibPacket(kPassThru, 3, kCtrl, &input, sizeof(input));
        return static_cast<uint32_t>(ProcessLibCommandIT(&p));
    };
    EXPECT_EQ(prepare(77), kErrDeviceGone);
    ASSERT_EQ(prepare(idOf(0x0B)), 0u);
    std::vector<uint8_t> now(32, 0);
    ASSERT_TRUE(simcore::fromHex(adapter["pages"][0]["current"].get<std::string>(), now.data(), now.size()));
    EXPECT_EQ(now[18], 60);
    EXPECT_EQ(now[19], 7);
}

}  // namespace

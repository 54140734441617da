// The SAS topology of an IR3 adapter (command 1.6) and the SMP pass-through (6.1) over the
// simulated driver: a wide port to an expander, a second expander below it, an expander that
// refuses REPORT GENERAL, a phy that refuses DISCOVER, a dual-port drive, a drive seen on three
// paths; the connected-port bitmap; short buffers, request lengths and fabrics past the limits;
// the enclosure lists' level, position and connector fields.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ir3/Ir3SimDriver.h"
#include "ir3/Ir3TestHost.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3EnclPosition.h"
#include "libs/quarrix_ir3/Ir3Smp.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3Topology.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;

namespace {

const uint32_t kCtrl = 0x04000000;
const uint64_t kExpA = 0x500A000000000001ull;
const uint64_t kExpB = 0x500A000000000002ull;
const uint64_t kExpC = 0x500A000000000003ull;
const uint64_t kSas = 0x5000C50000000001ull;
const uint64_t kSata = 0x5000C50000000002ull;
const uint64_t kDualA = 0x5000C50000000003ull;
const uint64_t kDualB = 0x5000C50000000013ull;
const uint64_t kDirect = 0x5000C50000000004ull;

json device(uint32_t handle, const char* kind, uint64_t address, uint32_t parent, json phy, json own = 0) {
    return {{"handle", handle}, {"kind", kind}, {"sasAddress", address}, {"enclosure", 1}, {"slot", handle},
            {"parent", parent}, {"phy", phy},   {"attachedPhy", own}};
}

json expander(uint32_t handle, uint64_t address, uint32_t parent, json phy, json own, uint32_t phys) {
    json e = device(handle, "expander", address, parent, phy, own);
    e["numPhys"] = phys;
    return e;
}

// The enclosure's processor, attached nowhere; in a slot of its own, since a drive reporting the
// same enclosure and slot would become the second path of its entry.
json sep() {
    return {{"handle", 0x0A}, {"kind", "sep"}, {"sasAddress", 0x500A0000000000FEull}, {"enclosure", 1}, {"slot", 0x0A}};
}

// Controller phys 0 and 1 to phys 4 and 5 of expander A, phy 2 to a drive. A: phy 0 a SAS drive
// (also on phys 6 and 7), phy 1 a SATA drive, phy 2 port A of a dual-port drive, phy 3 expander
// B. B: phy 1 expander C (REPORT GENERAL refused), phy 2 the dual-port drive's port B (its own
// device page, in port A's slot), phy 3 refuses DISCOVER.
json fabric() {
    json sas = device(0x0B, "sas", kSas, 0x09, 0);
    sas["links"] = json::array(
        {{{"parent", 0x09}, {"phy", 6}, {"attachedPhy", 1}}, {{"parent", 0x09}, {"phy", 7}, {"attachedPhy", 2}}});
    json dualB = device(0x12, "sas", kDualB, 0x10, 2, 1);
    dualB["slot"] = 0x0D;
    json b = expander(0x10, kExpB, 0x09, 3, 0, 4);
    b["refusedPhys"] = json::array({3});
    json c = expander(0x11, kExpC, 0x10, 1, 0, 4);
    c["reportGeneralResult"] = 0x10;
    return json::array({
        expander(0x09, kExpA, 0, json::array({0, 1}), json::array({4, 5}), 8),
        b,
        c,
        sep(),
        sas,
        device(0x0C, "sata", kSata, 0x09, 1),
        device(0x0D, "sas", kDualA, 0x09, 2),
        device(0x0E, "sas", kDirect, 0, 2),
        dualB,
    });
}

json host(const json& devices, const json& enclosure = json::object(), const json& pages = json::array()) {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    json a = h["adapters"][0];
    a["type"] = 6;
    a["ioc"] = 0;
    a["facts"]["capabilities"] = 0x100C;
    a["topology"] = {{"enclosures", json::array({{{"handle", 1},
                                                  {"logicalId", 0x500A0000000000F0ull},
                                                  {"flags", 1},
                                                  {"sepHandle", 0x0A},
                                                  {"numSlots", 12}}})},
                     {"devices", devices}};
    a["topology"]["enclosures"][0].update(enclosure);
    for (const json& p : pages) a["pages"].push_back(p);
    h["adapters"] = json::array({a});
    return h;
}

Ir3SimDriver platform;

class Ir3Topology : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int status = -1;
        dir = ir3test::startLibrary("ir3topo", host(fabric()), &platform, &status);
        ASSERT_EQ(0, status);
    }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }
    void SetUp() override { use(fabric()); }
    // A fresh host of these devices, and the device cache rebuilt from it.
    static void use(const json& devices, const json& enclosure = json::object(), const json& pages = json::array()) {
        Driver::instance().flush();
        std::ofstream(dir + "/driver.json") << host(devices, enclosure, pages).dump();
        ASSERT_EQ(0u, UpdateCtrlCache(kCtrl));
    }

    uint32_t topology(uint32_t size = kTopologyBufferSize) {
        out.assign(kTopologyBufferSize, 0xEE);
        packet = makeLibPacket(1, 6, kCtrl, out.data(), size);
        return static_cast<uint32_t>(ProcessLibCommandIR3(&packet));
    }
    // The device id the drive list gives the address.
    uint16_t idOf(uint64_t address) {
        std::vector<uint8_t> list(6152, 0);
        QxLibCmdParam p = makeLibPacket(1, 4, kCtrl, list.data(), static_cast<uint32_t>(list.size()));
        EXPECT_EQ(0, ProcessLibCommandIR3(&p));
        for (uint32_t i = 0; i < rd32(list.data(), 4); ++i)
            if (rd64(list.data(), 8 + 24 * i + 8) == address) return rd16(list.data(), 8 + 24 * i);
        ADD_FAILURE() << std::hex << address;
        return 0xFFFF;
    }
    const uint8_t* ctrlPhy(uint32_t i) const { return out.data() + 8 + 8 * i; }
    const uint8_t* node(uint32_t offset) const { return out.data() + offset; }
    const uint8_t* expPhy(uint32_t offset, uint32_t j) const { return out.data() + offset + 16 + 8 * j; }
    uint32_t pdInfoBitmap(uint16_t deviceId, uint8_t* bitmap) {
        std::vector<uint8_t> record(512, 0);
        QxLibCmdParam p = makeLibPacket(2, 0, kCtrl, record.data(), 512);
        p.cmdParam_1b[0] = static_cast<uint8_t>(deviceId);
        uint32_t rval = static_cast<uint32_t>(ProcessLibCommandIR3(&p));
        *bitmap = record[166];
        return rval;
    }

    static std::string dir;
    std::vector<uint8_t> out;
    QxLibCmdParam packet;
};

std::string Ir3Topology::dir;

TEST_F(Ir3Topology, ExpandersAndDrivesAreOneNodeEachWithTheirLinks) {
    ASSERT_EQ(0u, topology());
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(8, out[7]);
    EXPECT_EQ(rd16(out.data(), 2), packet.dataSize);
    // The wide port: both controller phys lead to the one node of A, whose phys 4 and 5 lead back.
    const uint32_t a = rd16(ctrlPhy(0), 2);
    EXPECT_EQ(kTopologyRootSize, a);
    EXPECT_EQ(a, rd16(ctrlPhy(1), 2));
    EXPECT_EQ(4, ctrlPhy(0)[0]);
    EXPECT_EQ(5, ctrlPhy(1)[0]);
    EXPECT_EQ(QX_EDGE_EXPANDER, ctrlPhy(0)[1]);
    EXPECT_EQ(QX_EDGE_EXPANDER, node(a)[0]);
    EXPECT_EQ(8, node(a)[1]);
    EXPECT_EQ(kExpA, rd64(node(a), 8));
    for (uint32_t j = 4; j <= 5; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(QX_CTRL_DEVICE, expPhy(a, j)[0]);
        EXPECT_EQ(j - 4, expPhy(a, j)[1]);
        EXPECT_EQ(0u, rd16(expPhy(a, j), 4));
    }
    // The directly attached drive: its flags from the phy-connection table (SSP target).
    const uint8_t* direct = node(rd16(ctrlPhy(2), 2));
    EXPECT_EQ(QX_END_DEVICE, ctrlPhy(2)[1]);
    EXPECT_EQ(QX_END_DEVICE, direct[0]);
    EXPECT_EQ(idOf(kDirect), rd16(direct, 2));
    EXPECT_EQ(0x10, direct[4]);
    for (uint32_t i = 3; i < 8; ++i) EXPECT_EQ(0u, rd64(ctrlPhy(i), 0)) << i;
    // The SAS drive, seen on A's phys 0, 6 and 7: one node, two paths, the third left out.
    const uint32_t sas = rd16(expPhy(a, 0), 4);
    EXPECT_EQ(sas, rd16(expPhy(a, 6), 4));
    EXPECT_EQ(sas, rd16(expPhy(a, 7), 4));
    EXPECT_EQ(QX_END_DEVICE, expPhy(a, 0)[0]);
    EXPECT_EQ(2, node(sas)[1]);
    EXPECT_EQ(idOf(kSas), rd16(node(sas), 2));
    EXPECT_EQ(0x10, node(sas)[4]);
    EXPECT_EQ(kSas, rd64(node(sas), 12));
    EXPECT_EQ(kSas, rd64(node(sas), 28));
    EXPECT_EQ(0x80, node(rd16(expPhy(a, 1), 4))[4]);  // SATA device
    // B below A's phy 3, linked both ways.
    const uint32_t b = rd16(expPhy(a, 3), 4);
    EXPECT_EQ(QX_EDGE_EXPANDER, expPhy(a, 3)[0]);
    EXPECT_EQ(kExpB, rd64(node(b), 8));
    EXPECT_EQ(4, node(b)[1]);
    EXPECT_EQ(QX_EDGE_EXPANDER, expPhy(b, 0)[0]);
    EXPECT_EQ(3, expPhy(b, 0)[1]);
    EXPECT_EQ(a, rd16(expPhy(b, 0), 4));
    // C answered no phys: no node; its entry holds the offset where the next node would have gone,
    // the record's end, as nothing follows it.
    EXPECT_EQ(QX_EDGE_EXPANDER, expPhy(b, 1)[0]);
    EXPECT_EQ(packet.dataSize, rd16(expPhy(b, 1), 4));
    // The cache holds the dual-port drive as one entry with both ports: one node, two paths, on
    // A's phy 2 and B's phy 2.
    const uint32_t dual = rd16(expPhy(a, 2), 4);
    EXPECT_EQ(dual, rd16(expPhy(b, 2), 4));
    EXPECT_EQ(2, node(dual)[1]);
    EXPECT_EQ(idOf(kDualA), rd16(node(dual), 2));
    EXPECT_EQ(kDualA, rd64(node(dual), 12));
    EXPECT_EQ(kDualB, rd64(node(dual), 28));
    // The refused phy stays zero.
    EXPECT_EQ(0u, rd64(expPhy(b, 3), 0));
    // The root, A with 8 phys, B with 4, and the SAS, SATA, dual-port and direct drives.
    EXPECT_EQ(kTopologyRootSize + (16 + 8 * 8) + (16 + 8 * 4) + 4 * kTopologyEndDeviceSize, packet.dataSize);
}

TEST_F(Ir3Topology, AnEndDeviceWithoutAddressIsNoDriveOfTheList) {
    // A's phy 8 leads back to a controller phy the controller does not report: DISCOVER shows an
    // initiator with the adapter's address, 0 here.
    json devices = fabric();
    devices[0]["numPhys"] = 9;
    devices[0]["links"] = json::array({{{"parent", 0}, {"phy", 9}, {"attachedPhy", 8}}});
    use(devices);
    ASSERT_EQ(0u, topology());
    const uint32_t a = rd16(ctrlPhy(0), 2);
    EXPECT_EQ(QX_END_DEVICE, expPhy(a, 8)[0]);
    const uint8_t* initiator = node(rd16(expPhy(a, 8), 4));
    EXPECT_EQ(0u, rd64(initiator, 12));
    EXPECT_EQ(0xFFFFu, rd16(initiator, 2));
    EXPECT_EQ(0x07, initiator[4]);  // SSP, STP and SMP initiator
}

TEST_F(Ir3Topology, APortTheListLacksIsANodeOfItsOwn) {
    // Port B answers DISCOVER but has no device page: the list knows the drive by port A only.
    json devices = fabric();
    devices.erase(devices.size() - 1);
    for (json& d : devices)
        if (d["handle"] == 0x0D)
            d["links"] = json::array({{{"parent", 0x10}, {"phy", 2}, {"attachedPhy", 1}, {"sasAddress", kDualB}}});
    use(devices);
    ASSERT_EQ(0u, topology());
    const uint32_t a = rd16(ctrlPhy(0), 2);
    const uint32_t b = rd16(expPhy(a, 3), 4);
    const uint32_t dual = rd16(expPhy(a, 2), 4);
    const uint32_t portB = rd16(expPhy(b, 2), 4);
    EXPECT_NE(dual, portB);
    EXPECT_EQ(1, node(dual)[1]);
    EXPECT_EQ(idOf(kDualA), rd16(node(dual), 2));
    EXPECT_EQ(0xFFFFu, rd16(node(portB), 2));
    EXPECT_EQ(kDualB, rd64(node(portB), 12));
    EXPECT_EQ(portB + kTopologyEndDeviceSize, packet.dataSize);
}

TEST_F(Ir3Topology, AShortBufferGetsWhatFitsAndTheLength) {
    ASSERT_EQ(0u, topology());
    const uint32_t full = packet.dataSize;
    const std::vector<uint8_t> whole(out.begin(), out.begin() + full);
    for (uint32_t size : {0u, 100u, full - 1}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, topology(size));
        EXPECT_EQ(full, packet.dataSize);
        EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + size, out.begin()));
        EXPECT_EQ(0xEE, out[size]);
    }
}

TEST_F(Ir3Topology, ConnectedPortBitmapOfTheDriveRecord) {
    // Behind the expander on phys 0 and 1 (the first wins), directly on phy 2, and nowhere.
    const struct {
        uint64_t address;
        uint32_t status;
        uint8_t bitmap;
    } cases[] = {{kSas, 0, 0x01}, {kDualA, 0, 0x01}, {kDirect, 0, 0x04}, {0x500A0000000000FEull, 0x820C, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.address));
        const uint16_t id = idOf(c.address);
        uint8_t bitmap = 0xAA;
        EXPECT_EQ(c.status, GetConnectedPortBitmap(kCtrl, id, &bitmap));
        EXPECT_EQ(c.status == 0 ? c.bitmap : 0xAA, bitmap);
        EXPECT_EQ(0u, pdInfoBitmap(id, &bitmap));
        EXPECT_EQ(c.bitmap, bitmap);
    }
}

TEST_F(Ir3Topology, SmpPassthruAnswersAndBoundsItsLengths) {
    const uint32_t response = 64, request = 12;
    std::vector<uint8_t> block(kSmpBlockHead + response + request, 0);
    wr64(block.data(), 0, kExpA);
    wr32(block.data(), 16, response);
    wr32(block.data(), 20, request);
    uint8_t* frame = block.data() + kSmpBlockHead + response;
    frame[0] = 0x40;
    frame[1] = 0x10;
    frame[9] = 3;
    QxLibCmdParam p = makeLibPacket(6, 1, kCtrl, block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_EQ(0, ProcessLibCommandIR3(&p));
    const uint8_t* discover = block.data() + kSmpBlockHead;
    EXPECT_EQ(0x41, discover[0]);
    EXPECT_EQ(0x20, discover[12]);
    EXPECT_EQ(0x02, discover[24 + 7]);  // expander B's address, big-endian
    // A response area shorter than the response: the adapter's overrun, and only what fits.
    std::vector<uint8_t> small(kSmpBlockHead + 8 + request, 0);
    wr64(small.data(), 0, kExpA);
    wr32(small.data(), 16, 8);
    wr32(small.data(), 20, request);
    std::copy(frame, frame + request, small.begin() + kSmpBlockHead + 8);
    p = makeLibPacket(6, 1, kCtrl, small.data(), static_cast<uint32_t>(small.size()));
    EXPECT_EQ(QX_ERR_SMP_DATA_OVERRUN, static_cast<uint32_t>(ProcessLibCommandIR3(&p)));
    EXPECT_EQ(0x41, small[kSmpBlockHead]);
    EXPECT_EQ(frame[0], small[kSmpBlockHead + 8]);  // the request behind it untouched
    // Lengths past the block or past one request frame, a short block, a null block.
    const struct {
        uint32_t response, request, size;
        uint32_t status;
    } refused[] = {
        {64, 12, 64 + 12, 0x800C},
        {0xFFFFFFF0u, 12, 200, 0x800C},
        {0, 0xFFFFFFF0u, 200, 0x800C},
        {0, 240, kSmpBlockHead + 240, 0x800C},
        {0, 0, 23, 0x800C},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.size);
        std::vector<uint8_t> b(r.size < 24 ? 24 : r.size, 0);
        wr32(b.data(), 16, r.response);
        wr32(b.data(), 20, r.request);
        p = makeLibPacket(6, 1, kCtrl, b.data(), r.size);
        EXPECT_EQ(r.status, static_cast<uint32_t>(ProcessLibCommandIR3(&p)));
    }
    p = makeLibPacket(6, 1, kCtrl, nullptr, 64);
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, static_cast<uint32_t>(ProcessLibCommandIR3(&p)));
}

// Expander X on controller phys 0 and 1 with 255 phys (128 kept, drives beyond them unseen); its
// phys 2 to 127 each lead to an expander of two phys; below the first of those a 128th expander,
// and below that the 129th.
json crowd() {
    json devices = json::array({expander(0x09, kExpA, 0, json::array({0, 1}), json::array({0, 1}), 255)});
    for (uint32_t j = 2; j < 128; ++j) devices.push_back(expander(0x100 + j, 0x500B000000000000ull + j, 0x09, j, 0, 2));
    for (uint32_t j = 128; j < 135; ++j)
        devices.push_back(device(0x200 + j, "sas", 0x5000C60000000000ull + j, 0x09, j));
    devices.push_back(expander(0x300, 0x500C000000000001ull, 0x102, 1, 0, 2));
    devices.push_back(expander(0x301, 0x500C000000000002ull, 0x300, 1, 0, 2));
    devices.push_back(sep());
    return devices;
}

TEST_F(Ir3Topology, AFabricPastTheLimitsWritesNothingBeyondThem) {
    use(crowd());
    ASSERT_EQ(0u, topology());
    const uint32_t x = rd16(ctrlPhy(0), 2);
    EXPECT_EQ(128, node(x)[1]);
    const uint32_t first = rd16(expPhy(x, 2), 4);
    EXPECT_EQ(0x500B000000000002ull, rd64(node(first), 8));
    const uint32_t last = rd16(expPhy(first, 1), 4);
    EXPECT_EQ(0x500C000000000001ull, rd64(node(last), 8));
    EXPECT_EQ(0u, rd64(expPhy(last, 1), 0));  // the 129th expander
    const uint32_t expected = kTopologyRootSize + 16 + 8 * 128 + 127 * (16 + 8 * 2);
    EXPECT_EQ(expected, packet.dataSize);
    EXPECT_EQ(0xEE, out[expected]);
}

// Manufacturing page 7 with two connectors: "C0" on receptacle 1, "C1" on receptacle 3.
json manPage7(uint8_t secondReceptacle) {
    std::vector<uint8_t> p(40 + 28 * 2, 0);
    p[1] = static_cast<uint8_t>(p.size() / 4);
    p[2] = 7;
    p[3] = 9;
    p[32] = 2;
    const char* names[] = {"C0", "C1"};
    const uint8_t receptacles[] = {1, secondReceptacle};
    for (int n = 0; n < 2; ++n) {
        std::memcpy(&p[40 + 28 * n], names[n], 2);
        p[57 + 28 * n] = receptacles[n];
    }
    return {{"type", 9}, {"number", 7}, {"address", 0}, {"current", simcore::toHex(p.data(), p.size())}};
}

TEST_F(Ir3Topology, EnclosureListsCarryLevelPositionAndConnector) {
    // The enclosure's processor hangs off expander A, whose connector is "C1".
    json devices = fabric();
    for (json& d : devices) {
        if (d["handle"] == 0x0A) d["parent"] = 0x09;
        if (d["handle"] == 0x09) d["connector"] = "C1";
    }
    const struct {
        const char* name;
        uint16_t flags;
        uint8_t secondReceptacle;
        uint8_t value, kind, type, connector;
        bool settled;
    } cases[] = {
        {"managed by the IOC", 0x0001, 3, 4, 5, 2, 2, false}, {"chassis slot", 0x0021, 3, 7, 2, 2, 2, false},
        {"OEM byte", 0x0081, 3, 9, 0, 2, 2, false},           {"settling", 0x00C1, 3, 4, 0, 2, 2, true},
        {"other management", 0x0003, 3, 4, 0, 0, 2, false},   {"receptacle out of range", 0x0001, 9, 4, 5, 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(devices, {{"flags", c.flags}, {"level", 4}, {"chassisSlot", 7}, {"oem", 9}},
            json::array({manPage7(c.secondReceptacle)}));
        const uint16_t encl = idOf(0x500A0000000000FEull);
        std::vector<uint8_t> plain(4616, 0);
        QxLibCmdParam p = makeLibPacket(1, 5, kCtrl, plain.data(), static_cast<uint32_t>(plain.size()));
        ASSERT_EQ(0, ProcessLibCommandIR3(&p));
        ASSERT_EQ(1u, rd32(plain.data(), 0));
        EXPECT_EQ(encl, rd16(plain.data(), 8));
        EXPECT_EQ(4, plain[8 + 12]);
        EXPECT_EQ(c.connector, plain[8 + 13]);
        platform.slept.clear();
        std::vector<uint8_t> ext(512, 0);
        p = makeLibPacket(1, 5, kCtrl, ext.data(), static_cast<uint32_t>(ext.size()));
        p.cmdParam_1b[8] = 1;
        ASSERT_EQ(0, ProcessLibCommandIR3(&p));
        const uint8_t* r = ext.data() + 8;
        EXPECT_EQ(c.type, r[17]);
        EXPECT_EQ(c.value, r[19]);
        EXPECT_EQ(c.connector, r[20]);
        EXPECT_EQ(c.kind, r[21]);
        EXPECT_EQ(c.settled ? std::vector<uint32_t>{5000} : std::vector<uint32_t>{}, platform.slept);
    }
}

TEST_F(Ir3Topology, EnclosureDeviceIdBySepBusAndTarget) {
    // The processor device of the enclosure is target 0x0A on bus 0.
    EXPECT_EQ(idOf(0x500A0000000000FEull), GetEnclDeviceIdBySepBusId(kCtrl, 0, 0x0A));
    EXPECT_EQ(0xFFFF, GetEnclDeviceIdBySepBusId(kCtrl, 0, 0x0B));
    EXPECT_EQ(0xFFFF, GetEnclDeviceIdBySepBusId(kCtrl, 1, 0x0A));
}

}  // namespace

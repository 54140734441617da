// The phy-connection, lane-connection and connector tables and the attached SAS addresses, built
// by the library from the simulated IOC's pages; tables bounded at their 24 entries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "itadapters/IocFixture.h"
#include "libs/quarrix_it/ItConnections.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simcore/StateFile.h"

using namespace qxit;
using json = nlohmann::json;

namespace {

using iocfixture::kCtrl;
// Describes a controller's wiring as a list of Wire entries, turns it into the binary
// configuration pages the library reads, and checks the tables the library builds from them byte
// by byte. The page builders feed sasAdapter, which fills the adapter state; the tests then call
// the library through dcmd or directly and compare fixed offsets. Both connection tables start
// their 16-byte entries at offset 8, while connector entries are 20 bytes long.
uint64_t get64(const uint8_t* p, size_t o) { return rd32(p, o) | (static_cast<uint64_t>(rd32(p, o + 4)) << 32); }

// A page with ext below 0 gets no extType key at all. The address tells apart pages that share
// type and number, such as the phy pages, where it is the phy number.
json pageOf(uint8_t type, uint8_t number, const std::vector<uint8_t>& bytes, int ext = -1, uint32_t address = 0) {
    json p = {{"type", type},
              {"number", number},
              {"address", address},
              {"current", simcore::toHex(bytes.data(), bytes.size())}};
    if (ext >= 0) p["extType"] = ext;
    return p;
}

// One phy or lane: the receptacle it is wired to, its port, whether it is disabled, and the
// handle of what is attached (0: nothing).
struct Wire {
    // 0 means that no connector is wired, which the phy table reports as connector 0xFF.
    uint8_t receptacle;
    uint8_t port;
    bool disabled;
    uint16_t handle;
};

// A 16-byte head with the entry count at 12, then 20 bytes for each phy or lane: four wires give
// 96 bytes. Only the PCIe form carries the attached handle in its entries; for SAS the handle is
// in the phy's own page, built by sasPhyPage0.
std::vector<uint8_t> ioUnitPage0(const std::vector<Wire>& wires, bool pcie) {
    std::vector<uint8_t> p(16 + 20 * wires.size(), 0);
    p[3] = 15;
    p[6] = pcie ? 0x1B : 0x10;
    p[12] = static_cast<uint8_t>(wires.size());
    for (size_t i = 0; i < wires.size(); ++i) {
        uint8_t* e = &p[16 + 20 * i];
        e[0] = wires[i].port;
        e[2] = wires[i].disabled ? 0x08 : 0;
        if (pcie) wr16(e, 8, wires[i].handle);
        if (!pcie) e[4] = 0x10;  // SMP initiator: the phy gets an attached address
    }
    return p;
}

// Entries of 28 bytes follow a 36-byte head, one for each wire, so several phys can name the same
// receptacle. The name is "Conn" and one digit, which limits receptacles to 9 and below:
// receptacle 3 gives "Conn3".
std::vector<uint8_t> manPage7(const std::vector<Wire>& wires, uint8_t location = 2) {
    std::vector<uint8_t> p(36 + 28 * wires.size(), 0);
    p[3] = 9;
    p[32] = static_cast<uint8_t>(wires.size());
    for (size_t i = 0; i < wires.size(); ++i) {
        uint8_t* e = &p[36 + 28 * i];
        std::memcpy(e + 4, "Conn", 4);
        e[8] = static_cast<uint8_t>('0' + wires[i].receptacle);
        e[20] = location;
        e[21] = wires[i].receptacle;
    }
    return p;
}

std::vector<uint8_t> manPage5(size_t phys) {
    std::vector<uint8_t> p(16 + 16 * phys, 0);
    p[3] = 9;
    p[4] = static_cast<uint8_t>(phys);
    return p;
}

// The attached handle is at byte 12 and the phy number at the far end of the link at byte 14.
std::vector<uint8_t> sasPhyPage0(uint16_t handle, uint8_t attachedPhy) {
    std::vector<uint8_t> p(32, 0);
    p[3] = 15;
    p[6] = 0x13;
    wr16(p.data(), 12, handle);
    p[14] = attachedPhy;
    return p;
}

// The first three pages keep their order, because a test replaces the connector page by its index
// 2. A phy with nothing attached gets no phy page. The far phy number is the local one plus 4, so
// the two cannot be confused in a result.
json sasAdapter(const std::vector<Wire>& wires, const json& devices) {
    json pages = json::array({pageOf(15, 0, ioUnitPage0(wires, false), 0x10), pageOf(9, 5, manPage5(wires.size())),
                              pageOf(9, 7, manPage7(wires))});
    for (size_t i = 0; i < wires.size(); ++i)
        if (wires[i].handle != 0)
            pages.push_back(pageOf(15, 0, sasPhyPage0(wires[i].handle, static_cast<uint8_t>(i + 4)), 0x13,
                                   static_cast<uint32_t>(i)));
    return {{"pages", pages}, {"topology", {{"devices", devices}}}};
}

// Information bits of 0 are left out of the JSON rather than stored as 0, so the simulated IOC
// does not see a device with explicitly empty bits.
json device(uint16_t handle, const char* kind, uint64_t address, uint32_t info = 0) {
    json d = {{"handle", handle}, {"kind", kind}, {"sasAddress", address}, {"enclosure", 1}};
    if (info != 0) d["deviceInfo"] = info;
    return d;
}

class ItConnections : public iocfixture::IocFixture {};

TEST_F(ItConnections, ConnectorsAreCompactedAndEachPhyAddsItsBit) {
    // Phys 0-3 on receptacle 1, 4-7 on receptacle 3, phy 8 without a receptacle.
    std::vector<Wire> wires;
    for (uint8_t i = 0; i < 9; ++i) wires.push_back({static_cast<uint8_t>(i < 4 ? 1 : i < 8 ? 3 : 0), 0, false, 0});
    adapter = sasAdapter(wires, json::array());
    adapter["pages"][2] = pageOf(9, 7, manPage7(wires, 4));
    ASSERT_EQ(dcmd(GetControllerConnectorInfo, kConnectorTableSize), 0u);
    EXPECT_EQ(rd32(buffer.data(), 0), 2u);
    // Entries are packed by use, not by receptacle number: receptacle 1 fills the entry at 8 and
    // receptacle 3 the next one, at 28. Byte 1 is the phy mask, so phys 4 to 7 give 0xF0, and phy
    // 8 appears in neither mask.
    const uint8_t* first = buffer.data() + 8;
    const uint8_t* second = buffer.data() + 28;
    EXPECT_EQ(first[0], 3);  // external
    EXPECT_EQ(first[1], 0x0F);
    EXPECT_STREQ(reinterpret_cast<const char*>(first + 4), "Conn1");
    EXPECT_EQ(second[1], 0xF0);
    EXPECT_STREQ(reinterpret_cast<const char*>(second + 4), "Conn3");
    // dcmd fills the buffer with 0xEE first, so zeros here prove that the handler cleared the
    // unused entries itself.
    for (size_t i = 48; i < kConnectorTableSize; ++i) EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_TRUE(guardIntact(kConnectorTableSize));
}

TEST_F(ItConnections, PhyConnectionsFollowTheAttachedDevices) {
    const std::vector<Wire> wires = {{1, 0, false, 0x10}, {1, 1, false, 0x11}, {2, 2, true, 0}, {0, 3, false, 0x12}};
    json devices = json::array({device(0x10, "sas", 0x5000C50000000010ull),
                                device(0x11, "expander", 0x500A000000000011ull, 0x3 | 0x070),
                                device(0x12, "sata", 0x5000C50000000012ull)});
    adapter = sasAdapter(wires, devices);
    ASSERT_EQ(dcmd(GetPhyConnections, kConnectionTableSize), 0u);
    EXPECT_EQ(rd32(buffer.data(), 0), 4u);
    // The word joins the device bits with the port from bit 11 and the valid flag at bit 17. The
    // expander on port 1 gives 0x73 + 0x800 + 0x20000 = 0x20873; the SATA device on port 3 gives
    // 0x21809.
    struct Row {
        uint64_t address;
        uint8_t attachedPhy, connector;
        uint32_t word;
    } rows[] = {
        // SSP target, port 0, valid.
        {0x5000C50000000010ull, 4, 0, 1 | 1u << 9 | 1u << 17},
        // A fanout expander with its initiator protocols, port 1.
        {0x500A000000000011ull, 5, 0, 3 | 0x70 | 1u << 11 | 1u << 17},
        // Nothing attached: a cleared entry the count still covers.
        {0, 0, 0, 0},
        // A SATA device on a phy without a receptacle.
        {0x5000C50000000012ull, 7, 0xFF, 1 | 1u << 3 | 3u << 11 | 1u << 17},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const uint8_t* e = buffer.data() + 8 + 16 * i;
        EXPECT_EQ(get64(e, 0), rows[i].address);
        EXPECT_EQ(e[8], rows[i].attachedPhy);
        EXPECT_EQ(e[11], rows[i].connector);
        EXPECT_EQ(rd32(e, 12), rows[i].word);
    }
    EXPECT_TRUE(guardIntact(kConnectionTableSize));
    EXPECT_EQ(dcmd(GetPhyConnections, kConnectionTableSize - 1), static_cast<uint32_t>(QX_ERR_INCORRECT_DATA_SIZE));
    EXPECT_EQ(dcmd(GetControllerConnectorInfo, kConnectorTableSize - 1),
              static_cast<uint32_t>(QX_ERR_INCORRECT_DATA_SIZE));
}

TEST_F(ItConnections, ThirtyTwoPhysAndLanesAreCutAtTheTablesTwentyFour) {
    std::vector<Wire> wires;
    json devices = json::array();
    for (uint16_t i = 0; i < 32; ++i) {
        wires.push_back({1, 0, false, static_cast<uint16_t>(0x100 + i)});
        devices.push_back(device(0x100 + i, "sas", 0x5000C50000000100ull + i));
    }
    adapter = sasAdapter(wires, devices);
    ASSERT_EQ(dcmd(GetPhyConnections, kConnectionTableSize), 0u);
    EXPECT_EQ(rd32(buffer.data(), 0), kMaxConnectionEntries);
    // Entry 23, the last that fits, must still be phy 23's device; phys 24 to 31 are dropped.
    EXPECT_EQ(get64(buffer.data(), 8 + 16 * 23), 0x5000C50000000100ull + 23);
    EXPECT_TRUE(guardIntact(kConnectionTableSize));

    // This call takes a plain pointer instead of a DCMD, so the test lays out its own cleared
    // table and 64 guard bytes.
    std::vector<uint8_t> lanes(kConnectionTableSize + 64, 0xEE);
    std::fill(lanes.begin(), lanes.begin() + kConnectionTableSize, 0);
    adapter["pages"].push_back(pageOf(15, 0, ioUnitPage0(wires, true), 0x1B));
    ASSERT_EQ(GetPCIeLaneConnection(kCtrl, lanes.data()), 0u);
    EXPECT_EQ(rd32(lanes.data(), 0), kMaxConnectionEntries);
    for (size_t i = kConnectionTableSize; i < lanes.size(); ++i) EXPECT_EQ(lanes[i], 0xEE) << i;
}

TEST_F(ItConnections, LanesCarryTheirDeviceTypeAndALaneWithoutAHandleStaysCleared) {
    // Lane 1 is enabled but has no handle and stays cleared; lane 2 is disabled but has one and is
    // still described. Their entries are at 24 and 40.
    const std::vector<Wire> wires = {{1, 0, false, 0x200}, {1, 1, false, 0}, {2, 2, true, 0x201}};
    json devices = json::array(
        {device(0x200, "nvme", 0x0025380000000200ull, 0x1), device(0x201, "nvme", 0x0025380000000201ull, 0x3)});
    adapter = sasAdapter(wires, devices);
    adapter["pages"].push_back(pageOf(15, 0, ioUnitPage0(wires, true), 0x1B));
    std::vector<uint8_t> lanes(kConnectionTableSize, 0);
    ASSERT_EQ(GetPCIeLaneConnection(kCtrl, lanes.data()), 0u);
    EXPECT_EQ(rd32(lanes.data(), 0), 3u);
    const uint8_t* sw = lanes.data() + 8;
    EXPECT_EQ(get64(sw, 0), 0x0025380000000200ull);
    EXPECT_EQ(rd16(sw, 8), 0xFFFF);
    // The device information shifted left by two: 1 gives 0x04 here, and 3 gives 0x0C on lane 2.
    EXPECT_EQ(sw[10], 0x04);
    EXPECT_EQ(sw[13], 0x80);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(lanes[24 + i], 0) << i;
    const uint8_t* nvme = lanes.data() + 40;
    EXPECT_EQ(nvme[10], 0x0C);
    EXPECT_EQ(nvme[11], 1);
    EXPECT_EQ(nvme[13], 0);
}

TEST_F(ItConnections, SasAddressesOfEnabledInitiatorPhysAndThePortCount) {
    const std::vector<Wire> wires = {{1, 0, false, 0x10}, {1, 1, true, 0x11}, {1, 2, false, 0}};
    json devices =
        json::array({device(0x10, "sas", 0x5000C50000000010ull), device(0x11, "sas", 0x5000C50000000011ull)});
    adapter = sasAdapter(wires, devices);
    // An old address on a phy with nothing attached must be cleared, not left standing.
    ctrl->attachedSasAddress[2] = 0x1234;
    SetSASAddresses(ctrl);
    EXPECT_EQ(ctrl->m_portCount, 2);
    EXPECT_EQ(ctrl->attachedSasAddress[0], 0x5000C50000000010ull);
    EXPECT_EQ(ctrl->attachedSasAddress[1], 0u);
    EXPECT_EQ(ctrl->attachedSasAddress[2], 0u);
    // A second call must give the same port count, so the count is built afresh and not added to.
    SetSASAddresses(ctrl);
    EXPECT_EQ(ctrl->m_portCount, 2);
}

}  // namespace

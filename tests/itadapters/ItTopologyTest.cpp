// The SAS topology (command 1.6) over the simulated IOC: one node per expander and end device,
// links back to the controller, a dual-port drive's two paths, an expander without phys, a
// short caller buffer, and fabrics larger than the buffer's fixed limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "itadapters/IocFixture.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItDispatch.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItTopology.h"
#include "platform/simcore/StateFile.h"

using namespace qxit;
using json = nlohmann::json;

namespace {

const uint32_t kCtrl = 0x05000000;
const uint64_t kExpanderA = 0x500A000000000001ull;
const uint64_t kExpanderB = 0x500A000000000002ull;

uint64_t get64(const uint8_t* p, size_t o) { return rd32(p, o) | (static_cast<uint64_t>(rd32(p, o + 4)) << 32); }

json page(uint8_t type, uint8_t number, std::vector<uint8_t> bytes, uint8_t ext = 0) {
    json p = {
        {"type", type}, {"number", number}, {"address", 0}, {"current", simcore::toHex(bytes.data(), bytes.size())}};
    if (ext != 0) p["extType"] = ext;
    return p;
}

json manPage9(bool pcie) {
    std::vector<uint8_t> p(356, 0);
    p[3] = 9;
    p[14] = pcie ? 0x10 : 0;
    return page(9, 9, p);
}

// SAS IO unit page 0 of eight phys, all in port 0.
json sasIoUnit0() {
    std::vector<uint8_t> p(16 + 20 * 8, 0);
    p[3] = 0x0F;
    p[6] = 0x10;
    p[12] = 8;
    return page(15, 0, p, 0x10);
}

json dev(uint32_t handle, const char* kind, uint64_t address, uint32_t parent, json phy, uint32_t slot) {
    return {{"handle", handle}, {"kind", kind}, {"sasAddress", address}, {"enclosure", 1}, {"slot", slot},
            {"parent", parent}, {"phy", phy}};
}

// Controller phys 0 and 1 to phys 4 and 5 of expander A; A carries a SAS drive, a SATA drive, one
// port of a dual-port drive and expander B, which carries the drive's other port and expander C
// that answers REPORT GENERAL with a failure.
json fabric() {
    json a = dev(0x09, "expander", kExpanderA, 0, json::array({0, 1}), 0);
    a["attachedPhy"] = json::array({4, 5});
    a["numPhys"] = 8;
    json b = dev(0x10, "expander", kExpanderB, 0x09, 3, 0);
    b["numPhys"] = 4;
    json c = dev(0x11, "expander", 0x500A000000000003ull, 0x10, 1, 0);
    c["reportGeneralResult"] = 0x10;
    json devices = json::array({
        a,
        b,
        c,
        {{"handle", 0x0A}, {"kind", "sep"}, {"sasAddress", 0x500A0000000000FEull}, {"enclosure", 1}, {"slot", 12}},
        dev(0x0B, "sas", 0x5000C50000000001ull, 0x09, 0, 0),
        dev(0x0C, "sata", 0x5000C50000000002ull, 0x09, 1, 1),
        dev(0x0D, "sas", 0x5000C50000000003ull, 0x09, 2, 2),
        dev(0x0E, "sas", 0x5000C50000000004ull, 0x10, 2, 2),
    });
    json enclosure = {
        {"handle", 1}, {"logicalId", 0x500A0000000000F0ull}, {"flags", 1}, {"sepHandle", 0x0A}, {"numSlots", 12}};
    return {{"phys", 8},
            {"pages", json::array({ManPage7(), manPage9(false), sasIoUnit0()})},
            {"topology", {{"enclosures", json::array({enclosure})}, {"devices", devices}}}};
}

class ItTopology : public iocfixture::IocFixture {
protected:
    void SetUp() override {
        adapter = fabric();
        IocFixture::SetUp();
        ASSERT_NE(ctrl, nullptr);
        ctrl->m_iocFactsReply[54] = 32;
    }

    uint32_t topology(uint32_t size = kTopologySize) {
        EXPECT_EQ(UpdateCtrlCache(GetCtrl(kCtrl)), 0u);
        out.assign(kTopologySize, 0xEE);
        packet = makeLibPacket(1, 6, kCtrl, out.data(), size);
        return GetTopology(&packet);
    }
    const uint8_t* phy(uint32_t i) const { return out.data() + 8 + 8 * i; }
    const uint8_t* node(uint32_t offset) const { return out.data() + offset; }
    const uint8_t* expanderPhy(uint32_t offset, uint32_t p) const { return out.data() + offset + 16 + 8 * p; }
    void expectChainCut(uint32_t expanders, uint32_t phys, uint32_t nodeSize, uint32_t nodes);

    std::vector<uint8_t> out;
    QxLibCmdParam packet;
};

TEST_F(ItTopology, ExpandersAndDrivesAreOneNodeEachWithTheirLinks) {
    ASSERT_EQ(topology(), 0u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[7], 8);
    EXPECT_EQ(rd16(out.data(), 2), packet.dataSize);
    // Both controller phys lead to the one node of expander A, at its phys 4 and 5.
    const uint32_t a = rd16(phy(0), 2);
    EXPECT_EQ(a, kTopologyHeader);
    EXPECT_EQ(rd16(phy(1), 2), a);
    EXPECT_EQ(phy(0)[0], 4);
    EXPECT_EQ(phy(1)[0], 5);
    EXPECT_EQ(phy(0)[1], QX_EDGE_EXPANDER);
    EXPECT_EQ(phy(2)[1], QX_NO_DEVICE);
    EXPECT_EQ(node(a)[1], 8);
    EXPECT_EQ(get64(node(a), 8), kExpanderA);
    for (uint32_t p = 4; p <= 5; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(expanderPhy(a, p)[0], QX_CTRL_DEVICE);
        EXPECT_EQ(expanderPhy(a, p)[1], p - 4);
        EXPECT_EQ(rd16(expanderPhy(a, p), 4), 0);
    }
    // The SAS drive of phy 0: an end device with its device id and SSP target flag.
    const uint8_t* sas = node(rd16(expanderPhy(a, 0), 4));
    EXPECT_EQ(sas[0], QX_SAS_END_DEVICE);
    EXPECT_EQ(sas[1], 1);
    EXPECT_EQ(sas[4], 0x10);
    EXPECT_EQ(get64(sas, 12), 0x5000C50000000001ull);
    EXPECT_NE(rd16(sas, 2), 0xFFFF);
    EXPECT_EQ(node(rd16(expanderPhy(a, 1), 4))[4], 0x80);  // SATA device
    // Expander B below phy 3, linking back to A.
    const uint32_t b = rd16(expanderPhy(a, 3), 4);
    EXPECT_EQ(get64(node(b), 8), kExpanderB);
    EXPECT_EQ(node(b)[1], 4);
    EXPECT_EQ(rd16(expanderPhy(b, 0), 4), a);
    EXPECT_EQ(expanderPhy(b, 0)[1], 3);
    // The dual-port drive: one node, the path through A and the one through B.
    const uint32_t dual = rd16(expanderPhy(a, 2), 4);
    EXPECT_EQ(rd16(expanderPhy(b, 2), 4), dual);
    EXPECT_EQ(node(dual)[1], 2);
    EXPECT_EQ(get64(node(dual), 12), 0x5000C50000000003ull);
    EXPECT_EQ(get64(node(dual), 28), 0x5000C50000000004ull);
    // Expander C got no phys: its header was written where the next node went.
    const uint32_t c = rd16(expanderPhy(b, 1), 4);
    EXPECT_EQ(expanderPhy(b, 1)[0], QX_EDGE_EXPANDER);
    EXPECT_EQ(c, rd16(out.data(), 2));
}

TEST_F(ItTopology, ShortBufferGetsTheFirstBytesAndTheFullLength) {
    ASSERT_EQ(topology(), 0u);
    const uint32_t full = packet.dataSize;
    std::vector<uint8_t> whole(out.begin(), out.begin() + full);
    EXPECT_EQ(topology(100), QX_ERR_INCORRECT_DATA_SIZE);
    EXPECT_EQ(packet.dataSize, full);
    EXPECT_EQ(0, std::memcmp(out.data(), whole.data(), 100));
    EXPECT_EQ(out[100], 0xEE);
}

TEST_F(ItTopology, AnExpanderAtHandleFfffEndsTheSearchForItsPage) {
    // Expander B reports the handle the "next handle" reads start from, and a port other than the
    // one it is reached on: the search for its page would start the list again for ever.
    json& b = adapter["topology"]["devices"][1];
    b["handle"] = 0xFFFF;
    b["port"] = 3;
    uint32_t requests = 0;
    auto carry = fake.onIoctl;
    fake.onIoctl = [&](uint32_t request, uint8_t* r) {
        ++requests;
        return carry(request, r);
    };
    EXPECT_EQ(topology(), QX_ERR_INVALID_PARAMETER);
    EXPECT_LT(requests, 100u);
    // Expander A was walked before.
    EXPECT_EQ(get64(node(rd16(phy(0), 2)), 8), kExpanderA);
}

TEST_F(ItTopology, WithoutManufacturingPage9TheSasPartIsStillBuilt) {
    // A drive on controller phy 0 and nothing else: no expander visit replaces the page's status.
    adapter["pages"].erase(1);
    adapter["topology"]["devices"] =
        json::array({adapter["topology"]["devices"][3], dev(0x0B, "sas", 0x5000C5000000000Aull, 0, 0, 0)});
    EXPECT_EQ(topology(), 0x4022u);
    EXPECT_EQ(phy(0)[1], QX_SAS_END_DEVICE);
    EXPECT_EQ(get64(node(rd16(phy(0), 2)), 12), 0x5000C5000000000Aull);
}

// PCIe IO unit page 0 of eight lanes, each attached to the device handle given (0 for none).
json pcieIoUnit0(std::vector<uint16_t> handles) {
    std::vector<uint8_t> unit(16 + 20 * 8, 0);
    unit[3] = 0x0F;
    unit[6] = 0x1B;
    unit[12] = 8;
    for (size_t i = 0; i < handles.size(); ++i) wr16(unit.data(), 16 + 20 * i + 8, handles[i]);
    return page(15, 0, unit, 0x1B);
}

json nvme(uint32_t handle, uint64_t wwid, uint32_t enclosure, uint32_t slot) {
    return {{"handle", handle}, {"kind", "nvme"}, {"sasAddress", wwid}, {"enclosure", enclosure}, {"slot", slot}};
}

TEST_F(ItTopology, NvmeDrivesOnPcieLanesAreEndDevices) {
    // Lane 2 carries an NVMe drive; PCIe is present in manufacturing page 9.
    adapter["pages"][1] = manPage9(true);
    adapter["pages"].push_back(pcieIoUnit0({0, 0, 0x20}));
    adapter["topology"]["devices"].push_back(nvme(0x20, 0x0025380000000006ull, 1, 4));
    ASSERT_EQ(topology(), 0u);
    EXPECT_EQ(phy(2)[1], QX_PCIE_END_DEVICE);
    const uint8_t* drive = node(rd16(phy(2), 2));
    EXPECT_EQ(drive[0], QX_SAS_END_DEVICE);
    EXPECT_EQ(drive[4], 0);
    EXPECT_EQ(get64(drive, 12), 0x0025380000000006ull);
    EXPECT_NE(rd16(drive, 2), 0xFFFF);
    EXPECT_EQ(phy(3)[1], QX_NO_DEVICE);
    // The SAS part is the same as without lanes.
    EXPECT_EQ(phy(0)[1], QX_EDGE_EXPANDER);
}

// Lanes 0 and 1 to a PCIe switch whose enclosure (management method 7) holds NVMe drives in slots 0
// and 2 of four; lane 2 to an NVMe drive of its own. No SAS device on any phy.
const uint64_t kSwitch = 0x0025380000000A00ull;

json switchFabric() {
    json devices = json::array({
        {{"handle", 0x40}, {"kind", "pcieSwitch"}, {"sasAddress", kSwitch}, {"enclosure", 2}},
        {{"handle", 0x41}, {"kind", "sep"}, {"sasAddress", kSwitch}, {"enclosure", 2}, {"slot", 8}},
        nvme(0x42, 0x0025380000000A01ull, 2, 0),
        nvme(0x43, 0x0025380000000A03ull, 2, 2),
        nvme(0x20, 0x0025380000000006ull, 1, 0),
    });
    json enclosures = json::array(
        {{{"handle", 1}, {"flags", 0}, {"numSlots", 4}},
         {{"handle", 2}, {"logicalId", kSwitch}, {"flags", 7}, {"sepHandle", 0x41}, {"numSlots", 4}, {"slots", 4}}});
    return {{"phys", 8},
            {"pages", json::array({ManPage7(), manPage9(true), sasIoUnit0(), pcieIoUnit0({0x40, 0x40, 0x20})})},
            {"topology", {{"enclosures", enclosures}, {"devices", devices}}}};
}

class ItSwitchTopology : public ItTopology {
protected:
    void SetUp() override {
        ItTopology::SetUp();
        adapter = switchFabric();
    }
};

TEST_F(ItSwitchTopology, TheDrivesInASwitchsSlotsAreWalkedBelowIt) {
    ASSERT_EQ(topology(), 0u);
    // Both lanes lead to the one switch node, which has its slot count as phys and no flags.
    const uint32_t sw = rd16(phy(0), 2);
    EXPECT_EQ(phy(0)[1], QX_PCIE_SWITCH);
    EXPECT_EQ(phy(1)[1], QX_PCIE_SWITCH);
    EXPECT_EQ(rd16(phy(1), 2), sw);
    EXPECT_EQ(node(sw)[0], QX_PCIE_SWITCH);
    EXPECT_EQ(node(sw)[1], 4);
    EXPECT_EQ(node(sw)[4], 0);
    EXPECT_EQ(get64(node(sw), 8), kSwitch);
    // Slots 0 and 2 hold their drives, also slot 0 that lane 0's link back names.
    const uint64_t wwids[2] = {0x0025380000000A01ull, 0x0025380000000A03ull};
    for (uint32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const uint8_t* slot = expanderPhy(sw, 2 * k);
        EXPECT_EQ(slot[0], QX_PCIE_END_DEVICE);
        EXPECT_EQ(slot[1], 2 * k);
        const uint8_t* drive = node(rd16(slot, 4));
        EXPECT_EQ(drive[0], QX_SAS_END_DEVICE);
        EXPECT_EQ(drive[1], 1);
        EXPECT_EQ(get64(drive, 12), wwids[k]);
        EXPECT_NE(rd16(drive, 2), 0xFFFF);
    }
    // Lane 1's entry on the switch leads back to the controller; slot 3 is empty.
    EXPECT_EQ(expanderPhy(sw, 1)[0], QX_NO_DEVICE);
    EXPECT_EQ(expanderPhy(sw, 1)[1], 1);
    EXPECT_EQ(rd16(expanderPhy(sw, 1), 4), 0);
    EXPECT_EQ(expanderPhy(sw, 3)[0], QX_NO_DEVICE);
    // The drive on lane 2, and nothing on the phys without lanes.
    EXPECT_EQ(phy(2)[1], QX_PCIE_END_DEVICE);
    EXPECT_EQ(get64(node(rd16(phy(2), 2)), 12), 0x0025380000000006ull);
    EXPECT_EQ(phy(3)[1], QX_NO_DEVICE);
    // Header, eight phys, the switch with four phys, three drives.
    EXPECT_EQ(packet.dataSize, kTopologyHeader + 16 + 8 * 4 + 3 * kEndDeviceNode);
}

TEST_F(ItSwitchTopology, ASwitchWithoutItsManagedEnclosureEndsTheWalk) {
    adapter["topology"]["devices"].erase(1);
    EXPECT_EQ(topology(), QX_ERR_INCORRECT_DATA_POINTER);
}

// A chain of expanders of `phys` phys each, each on phy 1 of the one before and the first on
// controller phy 0, is cut at a fixed limit: the answer says so, fits its buffer, cuts an expander's
// phys at 128 and holds `nodes` nodes of `nodeSize` bytes.
void ItTopology::expectChainCut(uint32_t expanders, uint32_t phys, uint32_t nodeSize, uint32_t nodes) {
    json devices = json::array({adapter["topology"]["devices"][3]});
    for (uint32_t i = 0; i < expanders; ++i) {
        json e = dev(0x100 + i, "expander", 0x500B000000000000ull + i, i == 0 ? 0 : 0x100 + i - 1, i == 0 ? 0 : 1, 0);
        e["numPhys"] = phys;
        devices.push_back(e);
    }
    adapter["topology"]["devices"] = devices;
    EXPECT_EQ(topology(), QX_ERR_INCORRECT_DATA_SIZE);
    EXPECT_LE(packet.dataSize, kTopologySize);
    EXPECT_EQ(rd16(out.data(), 2), packet.dataSize);
    EXPECT_LE(node(kTopologyHeader)[1], kMaxExpanderPhys);
    EXPECT_EQ((packet.dataSize - kTopologyHeader) / nodeSize, nodes);
}

// One past the expander table.
TEST_F(ItTopology, MoreExpandersThanTheTableAreCut) { expectChainCut(kMaxExpanders + 1, 2, 32, kMaxExpanders); }

// Expanders with one phy past the limit, one more of them than the buffer holds.
TEST_F(ItTopology, MoreNodesThanTheBufferAreCut) {
    const uint32_t nodeSize = 16 + 8 * kMaxExpanderPhys;
    const uint32_t fit = (kTopologySize - kTopologyHeader) / nodeSize;
    expectChainCut(fit + 1, kMaxExpanderPhys + 1, nodeSize, fit);
}

TEST(ItTopologyCodes, DeviceTypesAndFlags) {
    struct {
        uint8_t field;
        bool pcie;
        uint8_t code;
    } types[] = {{0, false, 0}, {1, false, 4}, {2, false, 2}, {3, false, 3}, {4, false, 0},
                 {0, true, 0},  {1, true, 6},  {3, true, 5},  {2, true, 0}};
    for (const auto& t : types) EXPECT_EQ(GetDeviceType(t.field, t.pcie), t.code) << int(t.field) << t.pcie;
    EXPECT_EQ(SetNodeFlagsFromDeviceInfo(0x40), 0x01);   // SSP initiator
    EXPECT_EQ(SetNodeFlagsFromDeviceInfo(0x400), 0x10);  // SSP target
    EXPECT_EQ(SetNodeFlagsFromDeviceInfo(0x80), 0x80);   // SATA device
    EXPECT_EQ(SetNodeFlagsFromDeviceInfo(0x108), 0x48);  // SATA host, SMP target
}

}  // namespace

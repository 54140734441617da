// Controller-data operations through the model's Adapter over the simulated controller: the
// snapshot settings of the controller properties, the BIOS status byte and an expander's phy count.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "mfi/SimSource.h"
#include "model/Adapter.h"

namespace simsrc {
namespace {

const uint64_t kExpander = 0x500A0B0C0D0E0F01ull;
// This value goes into byte 31 of the property record, which the first test reads back through
// getDefaultSnapshotSpace.
const uint8_t kSnapshotSpace = 7;
// Large queue depth, snapdump and device ordering on.
const uint8_t kByte36Flags = 0x52;

// Two digits for each byte, so 7 becomes "07" and the 64-byte record becomes 128 characters. The
// buffer has a third place for the terminator that snprintf writes.
std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string text;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof(two), "%02x", b);
        text += two;
    }
    return text;
}

// Builds a host with one controller whose property record is zero except for bytes 31 and 36, so a
// setting read from another byte shows up as 0. The faults are handed on to the host description.
json controllerWith(std::vector<json> faults = {}) {
    json c = raidController({drive(0, 0)});
    std::vector<uint8_t> props(64, 0);
    props[31] = kSnapshotSpace;
    props[36] = kByte36Flags;
    c["profile"]["properties"] = hexOf(props);
    // The BIOS status byte test expects this 3 back.
    c["profile"]["pciSlot"] = 3;
    c["expanders"] = json::array({{{"sasAddress", "0x500A0B0C0D0E0F01"}, {"phys", 24}}});
    return host(c, faults);
}

class CtrlQueries : public SimSource {
protected:
    // Uses EXPECT because gtest's ASSERT macros need a void function. A failed lookup can
    // therefore return null, which is why callers assert on the pointer.
    Adapter* adapter() {
        Adapter* a = nullptr;
        EXPECT_EQ(0, model()->getAdapter(&a));
        return a;
    }
    // The controller properties as the firmware holds them now.
    std::vector<uint8_t> storedProperties() {
        // Asks the controller directly instead of going through the Adapter, so a value that was
        // only staged there cannot pass for a written one.
        std::vector<uint8_t> props(64, 0);
        EXPECT_EQ(0, dcmd(0, VX_DCMD_CTRL_PROPERTIES_GET, props.data(), 64));
        return props;
    }
};

TEST_F(CtrlQueries, SnapshotSpacesReadTheirBytesAndAWriteKeepsTheFlagsOfByte36) {
    start(controllerWith());
    Adapter* a = adapter();
    ASSERT_NE(nullptr, a);
    uint8_t snapshot = 0, view = 0, autoSpace = 0;
    EXPECT_EQ(0, a->getDefaultSnapshotSpace(&snapshot));
    EXPECT_EQ(0, a->getDefaultViewSpace(&view));
    EXPECT_EQ(0, a->getAutoSnapshotSpace(&autoSpace));
    EXPECT_EQ(kSnapshotSpace, snapshot);
    // View space and auto snapshot space both return the whole of byte 36, flags included: 0x52
    // for each.
    EXPECT_EQ(kByte36Flags, view);
    EXPECT_EQ(kByte36Flags, autoSpace);

    // Byte 36 belongs to the flags: a space that would change them is refused, the same byte is not.
    EXPECT_EQ(-1, a->setDefaultViewSpace(5));
    // 0x52 | 0x01 is 0x53, a single changed bit, and that is enough for the refusal.
    EXPECT_EQ(-1, a->setAutoSnapshotSpace(kByte36Flags | 0x01));
    EXPECT_EQ(0, a->setAutoSnapshotSpace(kByte36Flags));
    EXPECT_EQ(0, a->endCtlrPropUpdate());
    // Two refusals and one unchanged byte leave nothing to write, so ending the update sends no
    // command.
    EXPECT_EQ(0u, countSent(VX_DCMD_CTRL_PROPERTIES_SET));

    EXPECT_EQ(0, a->setDefaultSnapshotSpace(20));
    EXPECT_EQ(0, a->endCtlrPropUpdate());
    EXPECT_EQ(1u, countSent(VX_DCMD_CTRL_PROPERTIES_SET));
    std::vector<uint8_t> stored = storedProperties();
    EXPECT_EQ(20, stored[31]);
    EXPECT_EQ(kByte36Flags, stored[36]);
}

TEST_F(CtrlQueries, SnapshotCapabilitiesFetchThePropertiesAndTheSettersStageThem) {
    start(controllerWith());
    Adapter* a = adapter();
    ASSERT_NE(nullptr, a);
    // Starting from 9 shows that the zeros below were really written by the calls.
    uint8_t autoSnapshot = 9, autoDelete = 9;
    EXPECT_EQ(0, a->isAutoSnapshotSupported(&autoSnapshot));
    EXPECT_EQ(0, a->isAutoDeleteLastSnapshotSupported(&autoDelete));
    EXPECT_EQ(0, autoSnapshot);
    EXPECT_EQ(0, autoDelete);
    // Both queries are served by one fetch of the properties.
    EXPECT_EQ(1u, countSent(VX_DCMD_CTRL_PROPERTIES_GET));
    EXPECT_EQ(0, a->setAutoSnapshotSupport(1));
    EXPECT_EQ(0, a->setAutoDeleteLastSnapshotSupport(1));
    EXPECT_EQ(0, a->endCtlrPropUpdate());
    // The two staged settings go out together in one write when the update ends.
    EXPECT_EQ(1u, countSent(VX_DCMD_CTRL_PROPERTIES_SET));
    EXPECT_EQ(kByte36Flags, storedProperties()[36]);
}

TEST_F(CtrlQueries, UnreadablePropertiesAreEveryOperationsStatus) {
    start(controllerWith({dcmdFault(VX_DCMD_CTRL_PROPERTIES_GET, VX_STAT_INVALID_ARGUMENTS)}));
    Adapter* a = adapter();
    ASSERT_NE(nullptr, a);
    uint8_t out = 0xAA;
    EXPECT_EQ(VX_STAT_INVALID_ARGUMENTS, a->getDefaultSnapshotSpace(&out));
    EXPECT_EQ(VX_STAT_INVALID_ARGUMENTS, a->getAutoSnapshotSpace(&out));
    EXPECT_EQ(VX_STAT_INVALID_ARGUMENTS, a->isAutoSnapshotSupported(&out));
    EXPECT_EQ(0xAA, out);
    EXPECT_EQ(VX_STAT_INVALID_ARGUMENTS, a->setDefaultSnapshotSpace(1));
    // The same byte is accepted when the properties can be read. Here the read's status comes back
    // instead, so the fetch has to succeed before the value is judged.
    EXPECT_EQ(VX_STAT_INVALID_ARGUMENTS, a->setDefaultViewSpace(kByte36Flags));
    EXPECT_EQ(VX_STAT_INVALID_ARGUMENTS, a->setAutoDeleteLastSnapshotSupport(1));
    // The failed setters staged nothing, so ending the update succeeds and sends nothing.
    EXPECT_EQ(0, a->endCtlrPropUpdate());
    EXPECT_EQ(0u, countSent(VX_DCMD_CTRL_PROPERTIES_SET));
}

TEST_F(CtrlQueries, BiosStatusByteIsTheFirstByteOfTheBiosQuery) {
    start(controllerWith());
    uint8_t slot = 0;
    EXPECT_EQ(0, adapter()->getBiosStatusByte(&slot));
    EXPECT_EQ(3, slot);
    EXPECT_EQ(1u, countSent(VX_DCMD_CTRL_BIOS_010C0700));
}

TEST_F(CtrlQueries, BiosStatusByteOfAFailedQueryIsLeftAsItWas) {
    start(controllerWith({dcmdFault(VX_DCMD_CTRL_BIOS_010C0700, VX_STAT_INVALID_OPCODE)}));
    uint8_t slot = 0xAA;
    EXPECT_EQ(VX_STAT_INVALID_OPCODE, adapter()->getBiosStatusByte(&slot));
    EXPECT_EQ(0xAA, slot);
}

TEST_F(CtrlQueries, ExpanderPhyCountFromReportGeneral) {
    start(controllerWith());
    Adapter* a = adapter();
    ASSERT_NE(nullptr, a);
    uint8_t phys = 0xAA;
    // The address is passed as two halves, low word first: 0x0D0E0F01, then 0x500A0B0C.
    EXPECT_EQ(0, a->GetExpanderNumPhy(static_cast<uint32_t>(kExpander), static_cast<uint32_t>(kExpander >> 32), &phys));
    EXPECT_EQ(24, phys);
    // No expander answers this address: the failure, and the phy count of the empty response.
    phys = 0xAA;
    EXPECT_NE(0, a->GetExpanderNumPhy(0x0D0E0F02, 0x500A0B0C, &phys));
    // Unlike the failed BIOS query, a failed phy query does overwrite the output.
    EXPECT_EQ(0, phys);
    std::vector<std::string> smp;
    // rfind with position 0 is a prefix test. Both requests must appear in the trace, the
    // unanswered one too.
    for (const std::string& line : trace())
        if (line.rfind("6.5 ", 0) == 0) smp.push_back(line);
    ASSERT_EQ(2u, smp.size());
    EXPECT_NE(std::string::npos, smp[0].find("sas=0x500A0B0C0D0E0F01 fn=0x0"));
}

}  // namespace
}  // namespace simsrc

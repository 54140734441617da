// The stand-in access library, loaded as the program loads it, driven packet by packet.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "access/DcdbMfiDpParams.h"
#include "access/NvmeMfiDpParams.h"
#include "access/QenSasHwrController.h"
#include "access/QuarrixDp.h"
#include "access/QxCddp.h"
#include "access/QxCtrlId.h"
#include "access/SMPMfiDpParams.h"
#include "access/StpMfiDpParams.h"
#include "access/SystemVmware.h"
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/QxLibCmd.h"
#include "platform/LibraryFixture.h"

namespace {

// Sends requests to the library as raw packets and through the program's own provider classes,
// then checks statuses, reply bytes and trace lines against this one-controller host. start() puts
// a test's fault rules into the text, writes it as the state file and initialises the library; the
// fixture's teardown ends the run. Expected values in the tests come from these numbers, so a
// change here must be carried there: vendorId 7809 is read back as 0x1E81, deviceId 16 as 0x0010
// and subDeviceId 16400 as 0x4010.
const char kHost[] = R"({"controllers": [
  {"id": 40, "oemId": 3,
   "pci": {"vendorId": 7809, "deviceId": 16, "subVendorId": 7809, "subDeviceId": 16400, "bus": 59, "device": 2,
           "function": 1, "domain": 5, "linkWidth": 16, "linkRate": 3},
   "driver": {"name": "qxraid", "version": "7.728.02.00"},
   "enclosures": [{"deviceId": 252, "sasAddress": "0x500605B00000ABFF"}],
   "expanders": [{"sasAddress": "0x500605B00000AB80"}],
   "drives": [{"deviceId": 3, "slot": 3, "sizeBlocks": 1953525168}],
   "arrays": [{"ref": 0, "sizeBlocks": 1953523712, "drives": [{"deviceId": 3}]}],
   "logicalDrives": [{"targetId": 1, "spans": [{"array": 0, "blocks": 1953523712}]}]}],
 "faults": [%FAULTS%]})";

// SetUp only loads the library and points it at a fresh state path; the library is not initialised
// until a test calls start().
class Library : public LibraryFixture {
protected:
    // Writes the host with the given fault rules and initialises the library over it.
    void start(const std::string& faults = "") {
        std::string text = kHost;
        // The 8 is the length of the %FAULTS% marker. The text lands between the brackets of the
        // list, so no argument gives an empty list and several rules are separated by commas.
        text.replace(text.find("%FAULTS%"), 8, faults);
        startWith(text);
    }

    // Matches the controller id in kHost. Its address is handed to the parameter objects, and as a
    // fixture member it outlives them.
    QxCtrlId id{40};
};

// The library stays loaded for the whole process, so the refusal expected here relies on the
// previous test's teardown having sent the exit packet.
TEST_F(Library, EveryPacketWaitsForInitialisation) {
    uint8_t list[260];
    QxLibCmdParam p = packet(0, 3, 0, list, sizeof(list));
    EXPECT_EQ(static_cast<int>(QX_STATUS_NOT_INITIALISED), entry(&p));
    start();
    // The same packet is sent again, so initialisation is the only difference. The reply holds the
    // controller count in byte 0 and 32-bit ids from byte 4.
    EXPECT_EQ(0, entry(&p));
    EXPECT_EQ(1, list[0]);
    EXPECT_EQ(40u, *reinterpret_cast<uint32_t*>(list + 4));
}

TEST_F(Library, DcmdRepliesHonourDirectionLengthAndShortReplies) {
    // The rule names another opcode than the OEM reads below, so they leave its single use for the
    // first VX_DCMD_CTRL_GET_INFO.
    start(R"({"type": 6, "cmd": 3, "opcode": "0x01010000", "shortReply": 3, "count": 1})");
    uint8_t buffer[8];
    std::memset(buffer, 0xEE, sizeof(buffer));
    // Asks for 4 bytes of an 8-byte buffer filled with 0xEE, so a write past the stated length
    // would show in bytes 4 to 7. Byte 0 is the host's oemId, 3.
    EXPECT_EQ(0, dcmd(40, VX_DCMD_CTRL_OEM_INFO_GET, buffer, 4));
    EXPECT_EQ(3, buffer[0]);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(0, buffer[i]);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(0xEE, buffer[i]) << "written past the length";

    std::memset(buffer, 0xEE, sizeof(buffer));
    // A direction other than the opcode's is refused, and nothing is written.
    EXPECT_EQ(static_cast<int>(VX_STAT_INVALID_ARGUMENTS), dcmd(40, VX_DCMD_CTRL_OEM_INFO_GET, buffer, 8, 0));
    EXPECT_EQ(0xEE, buffer[0]);

    std::unique_ptr<VX_CTRL_INFO> info(new VX_CTRL_INFO());
    std::memset(info.get(), 0xEE, sizeof(*info));
    EXPECT_EQ(0, dcmd(40, VX_DCMD_CTRL_GET_INFO, info.get(), sizeof(*info)));
    EXPECT_EQ(0x1E81, info->pciVendorId);  // only the first 3 bytes were written
    // Byte 2 is the low half of the device id, 0x10; the high half still holds the 0xEE fill,
    // which gives 0xEE10.
    EXPECT_EQ(0xEE10, info->pciDeviceId);
    // The rule's count is used up, so this reply is whole and replaces the fill left in the
    // record.
    EXPECT_EQ(0, dcmd(40, VX_DCMD_CTRL_GET_INFO, info.get(), sizeof(*info)));
    EXPECT_EQ(0x1E81, info->pciVendorId);
    EXPECT_EQ(0x0010, info->pciDeviceId);
    EXPECT_EQ(0x4010, info->pciSubDeviceId);
}

TEST_F(Library, UnknownOpcodesPacketsAndControllers) {
    start();
    uint8_t buffer[64] = {};
    EXPECT_EQ(static_cast<int>(VX_STAT_INVALID_OPCODE), dcmd(40, 0x7F010000, buffer, sizeof(buffer)));
    EXPECT_EQ(static_cast<int>(QX_STATUS_INVALID_CONTROLLER), dcmd(41, VX_DCMD_CTRL_OEM_INFO_GET, buffer, 24));
    QxLibCmdParam odd = packet(1, 99, 40, buffer, sizeof(buffer));
    EXPECT_EQ(static_cast<int>(QX_STATUS_INVALID_COMMAND), entry(&odd));
    QxLibCmdParam info = packet(1, 0, 41, buffer, sizeof(buffer));
    EXPECT_EQ(static_cast<int>(QX_STATUS_INVALID_CONTROLLER), entry(&info));
    std::vector<std::string> lines = trace();
    // One line for the initialisation and one for each of the four requests; the exit packet comes
    // later, in teardown. The trace can be read while the run is still open.
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("0.0 ctrl=0 status=0x0", lines[0]);
    EXPECT_EQ("6.3 ctrl=40 opcode=0x7F010000 mbox=00000000:00000000:00000000 len=64 dir=2 status=0x1 unmodelled",
              lines[1]);
    // A known opcode sent to an absent controller fails on the controller, so the line carries no
    // "unmodelled" mark.
    EXPECT_EQ("6.3 ctrl=41 opcode=0x010E8481 mbox=00000000:00000000:00000000 len=24 dir=2 status=0x800A", lines[2]);
    EXPECT_EQ("1.99 ctrl=40 status=0x8001 unmodelled", lines[3]);
}

TEST_F(Library, PciAndDriverRecords) {
    start();
    QxPciInfo pci;
    std::memset(&pci, 0, sizeof(pci));
    QxLibCmdParam p = packet(1, 11, 40, &pci, sizeof(pci));
    EXPECT_EQ(0, entry(&p));
    EXPECT_EQ(59u, pci.bus);
    EXPECT_EQ(2, pci.device);
    EXPECT_EQ(1, pci.function);
    EXPECT_EQ(5u, pci.domain);
    // The width sits above the low four bits that hold the rate: 16 << 4 | 3 is 0x103.
    EXPECT_EQ(0x103, pci.pcieLinkStatus);  // 16 lanes at rate code 3
    QxDriverInfo driver;
    std::memset(&driver, 0, sizeof(driver));
    QxLibCmdParam d = packet(1, 19, 40, &driver, sizeof(driver));
    EXPECT_EQ(0, entry(&d));
    EXPECT_STREQ("qxraid", driver.name);
    EXPECT_STREQ("7.728.02.00", driver.version);
}

// The program's PCI and driver queries, through the provider singleton that loads this library.
TEST_F(Library, PciInfoAndDriverTextsKeepTheWholeIdAndStatus) {
    start();
    QenSasHwrController known(&id);
    uint8_t record[112];
    std::memset(record, 0xEE, sizeof(record));
    EXPECT_EQ(0, known.getPciInfo(record));
    QxPciInfo* pci = reinterpret_cast<QxPciInfo*>(record);
    EXPECT_EQ(59u, pci->bus);
    EXPECT_EQ(2, pci->device);
    EXPECT_EQ(1, pci->function);
    EXPECT_EQ(5u, pci->domain);
    EXPECT_EQ(0x103, pci->pcieLinkStatus);
    EXPECT_EQ(0, record[6]);  // bytes the detector does not copy stay as constructed

    // 296 shares its low 8 bits with 40: only the whole id reaches the right controller.
    QxCtrlId wide(296);
    QenSasHwrController unknown(&wide);
    std::memset(record, 0xEE, sizeof(record));
    EXPECT_EQ(static_cast<int32_t>(QX_STATUS_INVALID_CONTROLLER), unknown.getPciInfo(record));
    // A refused query must leave the caller's record as it was, so the fill is still there.
    EXPECT_EQ(0xEE, record[0]);

    char name[100] = {};
    char version[100] = {};
    System* system = SystemVmware::getInstance();
    EXPECT_EQ(0, system->getDriverName(name, 40));
    EXPECT_EQ(0, system->getDriverVersion(version, 40));
    EXPECT_STREQ("qxraid", name);
    EXPECT_STREQ("7.728.02.00", version);
    // A known text replaces the earlier answer, so that a write by the refused call below would be
    // noticed.
    std::strcpy(name, "untouched");
    EXPECT_EQ(static_cast<int32_t>(QX_STATUS_INVALID_CONTROLLER), system->getDriverName(name, 296));
    EXPECT_STREQ("untouched", name);
}

// Pass-through through the program's provider: routed to the device, refused as the device would,
// and a reported length above the request never overruns the caller's buffer.
TEST_F(Library, PassThroughRoutingAndOverLongLengths) {
    // One single-use rule per pass-through command, so each inflated length is reported once and
    // later packets of that command answer normally.
    start(R"({"type": 6, "cmd": 0, "overLength": 4000, "count": 1},
             {"type": 6, "cmd": 2, "overLength": 4000, "count": 1},
             {"type": 6, "cmd": 4, "overLength": 4000, "count": 1},
             {"type": 6, "cmd": 5, "overLength": 4000, "count": 1})");
    // Allocated at exactly the transfer size, with no slack behind it to hide an overrun from a
    // memory checker.
    std::unique_ptr<uint8_t[]> data(new uint8_t[36]);  // exactly the request
    // A SCSI INQUIRY whose byte 4 asks for 36 bytes, the same as the transfer length; the trace
    // shows it as 0x24.
    uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    struct Case {
        uint8_t device;
        bool physical;
        int status;
    } cases[] = {{3, true, VX_STAT_OK},  // over-long length: clamped
                 {3, true, VX_STAT_OK},
                 {9, true, VX_STAT_DEVICE_NOT_FOUND},
                 {1, false, VX_STAT_SCSI_DONE_WITH_ERROR}};
    // The first case uses up the over-length rule and the second repeats it without a fault. Drive
    // 9 is not in the host. Device 1 is its logical drive, which exists but ends the command with
    // a SCSI error.
    for (const Case& c : cases) {
        DcdbMfiDpParams scsi(c.physical ? 4 : 3, c.device, 0, 6, inquiry, 36, data.get(), 2, 0, nullptr);
        scsi.setControllerId(&id);
        EXPECT_EQ(c.status, dp->Send_MfiFrame(&scsi)) << int(c.device);
    }

    // A host-to-device register FIS (0x27) with the command bit set (0x80), carrying ATA IDENTIFY
    // DEVICE (0xEC).
    uint8_t fis[20] = {0x27, 0x80, 0xEC};
    uint8_t response[20];
    std::unique_ptr<uint8_t[]> identify(new uint8_t[512]);
    StpMfiDpParams stp(8, 3, 0, fis, 20, response, 512, identify.get(), 2, 17);
    stp.setControllerId(&id);
    EXPECT_EQ(static_cast<int>(VX_STAT_SCSI_DONE_WITH_ERROR), dp->Send_MfiFrame(&stp));

    uint8_t command[68] = {};
    std::unique_ptr<uint8_t[]> page(new uint8_t[4096]);
    NvmeMfiDpParams nvme(9, 3, 68, command, 4096, page.get(), 2, 50);
    nvme.setControllerId(&id);
    // Drive 3 is found but refuses the NVMe command, so the status is the SCSI error and not
    // "device not found".
    EXPECT_EQ(static_cast<int>(VX_STAT_SCSI_DONE_WITH_ERROR), dp->Send_MfiFrame(&nvme));

    uint8_t request[8] = {0x40, 0x7F};
    std::unique_ptr<uint8_t[]> reply(new uint8_t[56]);
    SMPMfiDpParams smp(7, 0x500605B00000AB80ull, 3, request, reply.get(), sizeof(request), 56);
    smp.setControllerId(&id);
    // The address is that of the expander in kHost. Delivery succeeds with status 0 even though
    // the function 0x7F is refused; the refusal is in the reply's result byte.
    EXPECT_EQ(0, dp->Send_MfiFrame(&smp));
    EXPECT_EQ(0x01, reply[2]);  // the expander does not know the function
    SMPMfiDpParams nowhere(7, 0x1234ull, 3, request, reply.get(), sizeof(request), 56);
    nowhere.setControllerId(&id);
    EXPECT_EQ(static_cast<int>(VX_STAT_DEVICE_NOT_FOUND), dp->Send_MfiFrame(&nowhere));

    std::vector<std::string> lines = trace();
    // The initialisation, four SCSI commands, then one STP, one NVMe and two SMP requests make
    // nine, which fixes the indexes used below.
    ASSERT_EQ(9u, lines.size());
    EXPECT_EQ("6.0 ctrl=40 dev=3 cdb=120000002400 xfer=36 status=0x0 fault", lines[1]);
    EXPECT_EQ("6.0 ctrl=40 dev=9 cdb=120000002400 xfer=36 status=0xC", lines[3]);
    EXPECT_EQ("6.2 ctrl=40 dev=3 status=0x2D fault", lines[5]);  // a SAS drive refuses a SATA command
}

TEST_F(Library, StatusFaultsAreConsumedAndPersistAtExit) {
    // 17728641 is 0x010E8481, the opcode of the OEM read, here written as a number where another
    // test gives a hex string. With a count of 2, the first two reads return 250 and the third
    // succeeds.
    start(R"({"type": 6, "cmd": 3, "opcode": 17728641, "ctrl": 40, "status": 250, "count": 2})");
    uint8_t buffer[24];
    EXPECT_EQ(250, dcmd(40, VX_DCMD_CTRL_OEM_INFO_GET, buffer, 24));
    EXPECT_EQ(250, dcmd(40, VX_DCMD_CTRL_OEM_INFO_GET, buffer, 24));
    EXPECT_EQ(0, dcmd(40, VX_DCMD_CTRL_OEM_INFO_GET, buffer, 24));
    QxLibCmdParam exit = packet(0, 9, 0);
    // The exit must come before the file is read, since it writes the state back. The spent rule
    // stays in the list with a count of 0.
    EXPECT_EQ(0, entry(&exit));
    std::ifstream in(dir + "/state.json");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("\"count\": 0")) << text.str();
}

}  // namespace

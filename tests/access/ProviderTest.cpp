// The RAID-family data provider at packet level, against a recording entry point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "access/BusyWatch.h"
#include "access/DcdbMfiDpParams.h"
#include "access/DcmdMfiDpParams.h"
#include "access/DcmdMfiDpPrvParams.h"
#include "access/DriverMfiDPParams.h"
#include "access/FakeLibrary.h"
#include "access/MfiDpErrors.h"
#include "access/NvmeMfiDpParams.h"
#include "access/QenSasHwrController.h"
#include "access/QuarrixDp.h"
#include "access/QxCtrlId.h"
#include "access/ReplyFillTable.h"
#include "access/SMPMfiDpParams.h"
#include "access/StpMfiDpParams.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/DcmdVocabulary.h"
#include "firmware/EventRecord.h"
#include "firmware/FwStatus.h"

namespace {

// Runs a QuarrixDp against the FakeLibrary entry point, which records a copy of every packet and
// its command block, and checks both what goes out and what comes back to the caller. A test sets
// the fake's status and its onCall hook, which plays the library's reply, then sends a parameter
// object through the provider or a controller and inspects the recorded packets. The fake is one
// shared instance, so packets must be cleared or the fake reset before a new count. DCMD blocks
// carry the address of a data area, while SCSI, SMP, STP and NVMe blocks carry the data inside
// themselves.
class TestDp : public QuarrixDp {
public:
    TestDp() : QuarrixDp(&FakeLibrary::entry) {}
    int getLibraryKind() override { return 0; }
};

// Acts as the library on a DCMD read: fills the whole data area.
void fillReply(QxLibCmdParam*, uint8_t* block) {
    // A DCMD block holds the data length at offset 0 and a 32-bit data address at offset 28, so
    // the rebuilt pointer is usable only where addresses fit in 32 bits.
    uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(u32At(block, 28)));
    // A command without data has a null address here and gets no reply bytes.
    if (data != nullptr) std::memset(data, 0x11, u32At(block, 0));
}

class ProviderTest : public testing::Test {
protected:
    void SetUp() override {
        // The order matters: building a TestDp sends one initialisation packet through the fake,
        // so the fake is reset first and its packets are cleared afterwards. Each test then counts
        // from zero.
        FakeLibrary::get().reset();
        dp.reset(new TestDp());
        FakeLibrary::get().packets.clear();
    }
    FakeLibrary& lib() { return FakeLibrary::get(); }
    // EXPECT_EQ records a failure but does not return, so with several packets the last one is
    // given back; there must be at least one. The reference points into the fake's packet list and
    // ends with the next clear or reset, so call this again after either.
    const RecordedPacket& only() {
        EXPECT_EQ(1u, lib().packets.size());
        return lib().packets.back();
    }
    std::unique_ptr<TestDp> dp;
    // Parameter objects are given the address of this member, so it has to outlive them.
    QxCtrlId id{0x1234567};
};

// A plain TEST, because the fixture's SetUp throws away the very packet that is examined here.
TEST(ProviderInit, ConstructionSendsTheInitialisationPacket) {
    FakeLibrary::get().reset();
    TestDp dp;
    ASSERT_EQ(1u, FakeLibrary::get().packets.size());
    const QxLibCmdParam& p = FakeLibrary::get().packets[0].packet;
    EXPECT_EQ(0, p.cmdType);
    EXPECT_EQ(0, p.cmd);
    EXPECT_EQ(1, p.reserved[0]);
    EXPECT_EQ(260u, p.dataSize);
    EXPECT_EQ(260u, FakeLibrary::get().packets[0].block.size());
    EXPECT_EQ(0, dp.unloadLibrary());  // no handle of its own: nothing sent
    EXPECT_EQ(1u, FakeLibrary::get().packets.size());
}

TEST_F(ProviderTest, DcmdPacketCarriesTheInputBlock) {
    uint8_t buffer[24] = {};
    // No size is passed, so the 24 bytes asserted below come from the opcode itself.
    DcmdMfiDpParams p(VX_DCMD_CTRL_OEM_INFO_GET, 0x01020304, 5, 6, buffer, 0, 0, 0xCAFE);
    p.setControllerId(&id);
    lib().onCall = [](QxLibCmdParam* packet, uint8_t* block) {
        uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(u32At(block, 28)));
        std::memset(data, 3, u32At(block, 0));
        (void)packet;
    };
    EXPECT_EQ(0, dp->Send_MfiFrame(&p));
    const RecordedPacket& r = only();
    EXPECT_EQ(6, r.packet.cmdType);
    EXPECT_EQ(3, r.packet.cmd);
    EXPECT_EQ(0, r.packet.reserved[0]);
    EXPECT_EQ(0x1234567u, r.packet.ctrlId);
    // The packet's size covers the 32-byte block alone, whose last field is the address at 28; the
    // 24 data bytes stay outside it.
    EXPECT_EQ(32u, r.packet.dataSize);
    EXPECT_EQ(24u, u32At(r.block.data(), 0));
    EXPECT_EQ(0x010E8481u, u32At(r.block.data(), 4));  // the OEM information opcode
    EXPECT_EQ(0xCAFEu, u32At(r.block.data(), 8));
    EXPECT_EQ(2, r.block[12]);
    EXPECT_EQ(0x01020304u, u32At(r.block.data(), 16));
    EXPECT_EQ(5u, u32At(r.block.data(), 20));
    EXPECT_EQ(6u, u32At(r.block.data(), 24));
    // With no caller size given, the caller's own buffer goes to the library, not a buffer of the
    // provider's.
    EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer)), u32At(r.block.data(), 28));
    EXPECT_EQ(3, buffer[0]);
}

TEST_F(ProviderTest, ForcedMailboxByteReachesTheLibrary) {
    lib().onCall = [](QxLibCmdParam*, uint8_t* block) {
        uint8_t* reply = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(u32At(block, 28)));
        // Zeros differ from the 0xA5 preset, so the reply counts as filled and one packet is
        // enough.
        std::memset(reply, 0, u32At(block, 0));
    };
    std::unique_ptr<uint8_t[]> info(new uint8_t[2464]);
    DcmdMfiDpParams p(VX_DCMD_CTRL_GET_INFO, 0, 0, 0, info.get());
    p.setControllerId(&id);
    EXPECT_EQ(0, dp->Send_MfiFrame(&p));
    // The caller passed 0 as the first mailbox word, yet 1 goes out: for this opcode byte 0 of the
    // mailbox is forced.
    EXPECT_EQ(1u, u32At(only().block.data(), 16));
    EXPECT_EQ(2464u, u32At(only().block.data(), 0));
}

TEST_F(ProviderTest, ControllerInformationThatTheReplyDidNotFillIsReadAgainThenAnswersBusy) {
    // The library answers success and writes nothing.
    std::unique_ptr<uint8_t[]> info(new uint8_t[2464]);
    DcmdMfiDpParams p(VX_DCMD_CTRL_GET_INFO, 0, 0, 0, info.get());
    p.setControllerId(&id);
    // Success from the library is not enough: no byte of the reply was written, so the read is
    // sent a second time and then turned into busy.
    EXPECT_EQ(static_cast<int32_t>(VX_STAT_BUSY_MAPPED), dp->Send_MfiFrame(&p));
    EXPECT_EQ(2u, lib().packets.size());
}

// Reads checked by their fill rows: a reply is data only when it fills what it holds by its own
// count; otherwise it is read once more, then the read answers busy and leaves the buffer as it was.
TEST_F(ProviderTest, ReadsAreTakenOnlyWhenTheReplyFillsWhatItHolds) {
    struct Case {
        const char* name;
        uint32_t opcode;
        uint32_t length;
        std::vector<uint8_t> reply;  // what the library writes, every call
        int status;                  // from Send_MfiFrame
        size_t packets;
    };
    // Builds n bytes of one value and then overwrites single positions, each given as an index and
    // a value; the indexes must lie below n.
    auto bytes = [](size_t n, uint8_t value, std::vector<std::pair<size_t, uint8_t>> set = {}) {
        std::vector<uint8_t> v(n, value);
        for (const auto& s : set) v[s.first] = s.second;
        return v;
    };
    const int busy = VX_STAT_BUSY_MAPPED;
    const uint32_t events = kEvtListHeaderSize + 3 * kEvtRecordSize;
    // Event replies carry their count in bytes 0 to 3, drive lists in bytes 4 to 7. A drive list
    // counting 2 needs 8 + 2 * 24 = 56 bytes, so 40 is short and ends busy after two packets; a
    // list counting 0 needs 8 and is taken although 32 were asked for. A full reply that ends in
    // 0xA5 looks unwritten at first, costs a second packet and is then accepted.
    const Case cases[] = {
        {"drive information whole", VX_DCMD_PD_GET_INFO, 512, bytes(512, 7), 0, 1},
        {"drive information short", VX_DCMD_PD_GET_INFO, 512, bytes(100, 7), busy, 2},
        {"a last byte equal to the preset value", VX_DCMD_PD_GET_INFO, 512, bytes(512, 0xA5), 0, 2},
        {"two of three events asked for", VX_DCMD_CTRL_EVENT_GET, events,
         bytes(kEvtListHeaderSize + 2 * kEvtRecordSize, 1, {{0, 2}, {1, 0}, {2, 0}, {3, 0}}), 0, 1},
        {"three events counted, two sent", VX_DCMD_CTRL_EVENT_GET, events,
         bytes(kEvtListHeaderSize + 2 * kEvtRecordSize, 1, {{0, 3}, {1, 0}, {2, 0}, {3, 0}}), busy, 2},
        {"the count itself cut", VX_DCMD_CTRL_EVENT_GET, events, bytes(2, 0), busy, 2},
        {"an empty drive list in the head read", VX_DCMD_PD_GET_LIST, 32, bytes(8, 0, {{0, 8}}), 0, 1},
        {"a drive list cut in its entries", VX_DCMD_PD_GET_LIST, 8 + 2 * 24, bytes(40, 0, {{4, 2}}), busy, 2},
        {"the terminal log is not judged", VX_DCMD_CTRL_TTY_READ, 1024, bytes(10, 'x'), 0, 1},
    };
    for (const Case& c : cases) {
        lib().reset();
        const std::vector<uint8_t> reply = c.reply;
        lib().onCall = [reply](QxLibCmdParam*, uint8_t* block) {
            uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(u32At(block, 28)));
            // Clipped to the length in the block, so a reply never runs past the area the provider
            // offered.
            std::memcpy(data, reply.data(), reply.size() < u32At(block, 0) ? reply.size() : u32At(block, 0));
        };
        // 0x33 marks the caller's bytes, so any byte changed beyond the reply shows up in the
        // comparison.
        std::vector<uint8_t> buffer(c.length, 0x33);
        DcmdMfiDpParams p(c.opcode, 0, 0, 0, buffer.data(), c.length);
        p.setControllerId(&id);
        EXPECT_EQ(c.status, dp->Send_MfiFrame(&p)) << c.name;
        EXPECT_EQ(c.packets, lib().packets.size()) << c.name;
        std::vector<uint8_t> expected(c.length, 0x33);
        // On success just the reply's bytes replace the marks: with two of three events, the room
        // for the third stays 0x33. On busy the whole buffer has to stay 0x33.
        if (c.status == 0) std::copy(reply.begin(), reply.end(), expected.begin());
        EXPECT_EQ(expected, buffer) << c.name << ": the reply's bytes, the caller's elsewhere";
    }
}

// The vocabulary row of the table an opcode is sent through.
const DcmdOpcodeRow* vocabularyOf(uint32_t opcode) {
    // The Dcmd table is searched first, so an opcode present in both is taken from there; the
    // result is null when neither has it.
    const DcmdOpcodeRow* row = findDcmdOpcode(DcmdTable::Dcmd, opcode);
    return row != nullptr ? row : findDcmdOpcode(DcmdTable::Private, opcode);
}

// A parameter object of that table, with mailbox byte 0 `mbox`.
std::unique_ptr<DcmdMfiDpParams> paramsOf(uint32_t opcode, uint8_t mbox, void* buffer, uint32_t size) {
    // The opcode must be in one of the two tables, since the row is used without a null check.
    if (vocabularyOf(opcode)->table == DcmdTable::Dcmd)
        return std::unique_ptr<DcmdMfiDpParams>(new DcmdMfiDpParams(opcode, mbox, 0, 0, buffer, size));
    return std::unique_ptr<DcmdMfiDpParams>(new DcmdMfiDpPrvParams(opcode, mbox, 0, 0, buffer, size));
}

// Every row of the fill table, through the provider: a reply one byte short of what the row asks
// is read again, then answers busy and leaves the caller's buffer as it was; the complete reply is
// taken at once. Data both ways goes out with its request bytes as the caller set them, on every
// send. A command that acts is sent once: its short reply answers busy and says the command was
// taken. An open row is sent once, whatever its reply, and so is data both ways whose reply bytes
// the caller filled: it carries more request than its row knows (a configuration page sent to be
// written).
TEST_F(ProviderTest, EveryRowOfTheFillTableIsJudgedByTheProvider) {
    const int busy = VX_STAT_BUSY_MAPPED;
    for (size_t i = 0; i < replyFillRowCount; ++i) {
        const ReplyFillRow& row = replyFillRows[i];
        int mbox = -1;
        // Finds the lowest mailbox byte that leads to exactly this row, compared by address,
        // because several rows can share an opcode and differ in the mailbox byte. A row hidden
        // behind an earlier one leaves mbox at -1 and ends the test.
        for (int b = 0; b < 256 && mbox < 0; ++b)
            if (findReplyFill(row.opcode, static_cast<uint8_t>(b)) == &row) mbox = b;
        ASSERT_LE(0, mbox) << std::hex << row.opcode << " is never found";
        // This object is built without a buffer just to learn the length that the opcode, or the
        // row's head read, gives.
        uint32_t length = paramsOf(row.opcode, mbox, nullptr, row.headReadLength)->getDataLength();
        // Must be worked out before length is replaced below. An opcode without a length of its
        // own gets a 64-byte caller buffer; otherwise the row's head read length is passed, where
        // 0 leaves the size to the opcode.
        const uint32_t callerSize = length == 0 ? 64 : row.headReadLength;
        if (length == 0) length = 64;
        // The caller's request (0x33) around the reply's own bytes, which it leaves empty.
        const uint32_t from = row.replyAt, to = replyAreaEnd(row, length);
        std::vector<uint8_t> caller(length, 0x33);
        // The reply's bytes have to be zero for data both ways. Left at 0x33 they would count as
        // filled by the caller, and the command would be sent once with its reply not judged.
        if (vocabularyOf(row.opcode)->direction == DcmdDirection::Both)
            std::fill(caller.begin() + from, caller.begin() + to, 0);
        // A firmware's reply: the request given back, the reply's own bytes zero.
        const std::vector<uint8_t> reply = caller;
        // Open rows need nothing, so they must stay out of the "one byte short" run below, where
        // needed - 1 would wrap around.
        const uint32_t needed = row.fill == ReplyFill::Open ? 0 : replyFillNeeded(row, reply.data(), length);
        struct Run {
            uint32_t written;
            int status;
            size_t packets;
        };
        // A row needing 512 bytes is tried with 511, giving busy after two packets, or after one
        // if the row acts, and with 512, giving 0 after one. An open row is tried with no reply at
        // all and still succeeds.
        const std::vector<Run> runs = row.fill == ReplyFill::Open
                                          ? std::vector<Run>{{0, 0, 1}}
                                          : std::vector<Run>{{needed - 1, busy, row.act ? 1u : 2u}, {needed, 0, 1}};
        for (const Run& run : runs) {
            lib().reset();
            bool requestKept = true;
            // The hook refers to locals of this pass, so it has to be replaced before the next
            // pass sends anything; the reset at the start of each pass and the new hook see to
            // that.
            lib().onCall = [&](QxLibCmdParam*, uint8_t* block) {
                uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(u32At(block, 28)));
                // Gathers the result over every send of the run, so a request damaged only on the
                // repeat is caught too. Where the reply area spans the whole length, both ranges
                // are empty and the test holds by itself.
                requestKept = requestKept && std::equal(data, data + from, caller.data()) &&
                              std::equal(data + to, data + length, caller.data() + to);
                std::memcpy(data, reply.data(), run.written);
            };
            std::vector<uint8_t> buffer = caller;
            std::unique_ptr<DcmdMfiDpParams> p = paramsOf(row.opcode, mbox, buffer.data(), callerSize);
            p->setControllerId(&id);
            const std::string what = [&] {
                char text[64];
                snprintf(text, sizeof(text), "%08x mbox %d, %u of %u bytes", row.opcode, mbox, run.written, needed);
                return std::string(text);
            }();
            EXPECT_EQ(run.status, dp->Send_MfiFrame(p.get())) << what;
            EXPECT_EQ(run.packets, lib().packets.size()) << what;
            // The flag separates a busy answer after which the command was taken from a busy
            // answer to a read; it must be false whenever the send succeeds.
            EXPECT_EQ(row.act && run.status != 0, p->actedShort()) << what;
            EXPECT_TRUE(requestKept) << what << ": the request went out as the caller set it";
            std::vector<uint8_t> expected = caller;
            if (run.status == 0) std::copy(reply.begin(), reply.begin() + run.written, expected.begin());
            EXPECT_TRUE(expected == buffer) << what << ": the reply's bytes, the caller's elsewhere";
        }
    }
    // The first 31 bytes are the request and the next 48 the reply's own area. The 0x77 in the
    // last of them, at index 78, is what turns this into a page to write.
    std::vector<uint8_t> page(31 + 48, 0);
    page[0] = 1;
    page[31 + 47] = 0x77;
    const std::vector<uint8_t> given = page;
    std::vector<uint8_t> seen;
    lib().reset();
    lib().onCall = [&](QxLibCmdParam*, uint8_t* block) {
        uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(u32At(block, 28)));
        // Copied during the call, because the data area may be a buffer of the provider's that is
        // gone afterwards.
        seen.assign(data, data + u32At(block, 0));
    };
    DcmdMfiDpParams write(VX_DCMD_SAS_CONFIG_PAGE, 0, 0, 0, page.data(), static_cast<uint32_t>(page.size()));
    write.setControllerId(&id);
    // The hook writes no reply, yet the answer is 0 after one packet, which shows that this form
    // is not judged by its fill.
    EXPECT_EQ(0, dp->Send_MfiFrame(&write));
    EXPECT_EQ(1u, lib().packets.size());
    EXPECT_EQ(given, seen) << "a page to write goes out as given";
}

TEST_F(ProviderTest, AFailedReadLeavesTheBytesItDidNotWriteAsTheCallerHadThem) {
    lib().status = 35;
    uint32_t count = 0;
    DcmdMfiDpParams p(VX_DCMD_CTRL_EVENT_COUNT, 0, 0, 0, &count);
    p.setControllerId(&id);
    EXPECT_EQ(35, dp->Send_MfiFrame(&p));
    // Still the caller's 0 and not the preset pattern, so the preset does not leak out through a
    // failure; a failed status is not read again either.
    EXPECT_EQ(0u, count);
    EXPECT_EQ(1u, lib().packets.size());
}

// While a command runs, a list of the configuration that failed answers its status without a
// packet until a change goes out; any other read that failed is asked as often as it is read.
TEST_F(ProviderTest, AFailedConfigurationListIsNotAskedAgainUntilAChange) {
    // Opens the span in which failed lists are remembered. It must be closed by stop below, or
    // later tests would run inside it.
    BusyWatch::start();
    uint8_t list[32];
    uint32_t count = 0;
    DcmdMfiDpParams pds(VX_DCMD_PD_GET_LIST, 0, 0, 0, list, sizeof(list));
    DcmdMfiDpParams events(VX_DCMD_CTRL_EVENT_COUNT, 0, 0, 0, &count);
    // A deletion carries no data, which is why the hook below has to cope with a null address.
    DcmdMfiDpParams change(VX_DCMD_LD_DELETE, 0, 0, 0, nullptr);
    for (DcmdMfiDpParams* p : {&pds, &events, &change}) p->setControllerId(&id);
    lib().status = 3;
    EXPECT_EQ(3, dp->Send_MfiFrame(&pds));
    EXPECT_EQ(3, dp->Send_MfiFrame(&events));
    lib().status = 0;
    // An empty list, an event count of 0.
    lib().onCall = [](QxLibCmdParam*, uint8_t* block) {
        uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(u32At(block, 28)));
        if (data != nullptr) std::memset(data, 0, u32At(block, 0));
    };
    // The library would now answer 0, so the 3 is the remembered status. The count stays at 2: one
    // packet for the list and one for the events.
    EXPECT_EQ(3, dp->Send_MfiFrame(&pds));
    EXPECT_EQ(2u, lib().packets.size());
    EXPECT_EQ(0, dp->Send_MfiFrame(&events));
    // The change makes the provider forget the failed list, so the next list read goes out.
    // Events, change and list bring the count from 2 to 5.
    EXPECT_EQ(0, dp->Send_MfiFrame(&change));
    EXPECT_EQ(0, dp->Send_MfiFrame(&pds));
    EXPECT_EQ(5u, lib().packets.size());
    BusyWatch::stop();
    // Outside a command nothing is kept.
    lib().onCall = nullptr;
    lib().status = 3;
    EXPECT_EQ(3, dp->Send_MfiFrame(&pds));
    EXPECT_EQ(3, dp->Send_MfiFrame(&pds));
    // Both reads went out, 5 + 2 = 7, since no command is running.
    EXPECT_EQ(7u, lib().packets.size());
}

TEST_F(ProviderTest, BusyRule) {
    QenSasHwrController controller(&id);
    controller.addDataProvider(dp.get());
    uint8_t buffer[24];
    struct Case {
        // The library's 0x8046 and its 249 both leave Send_MfiFrame as 249 and the controller as
        // 250. Other statuses, here 4 and 0, pass both unchanged.
        int library;
        int fromFrame;
        int fromExecute;
    } cases[] = {{0x8046, 249, 250}, {249, 249, 250}, {4, 4, 4}, {0, 0, 0}};
    // The reply has to be filled, or a status of 0 could itself turn into busy and hide the
    // mapping under test.
    lib().onCall = fillReply;
    for (const Case& c : cases) {
        lib().status = c.library;
        DcmdMfiDpParams p(VX_DCMD_CTRL_OEM_INFO_GET, 0, 0, 0, buffer);
        p.setControllerId(&id);
        EXPECT_EQ(c.fromFrame, dp->Send_MfiFrame(&p)) << c.library;
        EXPECT_EQ(c.fromExecute, controller.execute(p)) << c.library;
        EXPECT_EQ(c.fromExecute, MfiDpErrors::getInstance()->getLastStatus());
    }
    // Other kinds keep the library's busy status.
    lib().status = 0x8046;
    uint8_t cdb[6] = {0x12};
    uint8_t data[36];
    DcdbMfiDpParams scsi(4, 1, 0, 6, cdb, sizeof(data), data, 2, 0, nullptr);
    // Neither 249 nor 250: the busy mapping belongs to DCMD objects, and a SCSI command hands the
    // library's value through.
    EXPECT_EQ(0x8046, controller.execute(scsi));
}

TEST_F(ProviderTest, TableLengthAboveTheCallersBufferGoesThroughAProviderBuffer) {
    // The caller has 100 bytes; the opcode's table says 2464.
    std::unique_ptr<uint8_t[]> small(new uint8_t[100]);
    DcmdMfiDpParams p(VX_DCMD_CTRL_GET_INFO, 0, 0, 0, small.get(), 100);
    p.setControllerId(&id);
    lib().onCall = [](QxLibCmdParam*, uint8_t* block) {
        uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(u32At(block, 28)));
        std::memset(data, 0xAB, u32At(block, 0));
    };
    EXPECT_EQ(0, dp->Send_MfiFrame(&p));
    // The length sent is the opcode's 2464, not the caller's 100. The library may write all of it,
    // so the address must be that of a larger buffer, from which the first 100 bytes are copied
    // back.
    EXPECT_EQ(2464u, u32At(only().block.data(), 0));
    EXPECT_NE(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(small.get())), u32At(only().block.data(), 28));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(0xAB, small[i]);

    // An unlisted opcode travels with 0xFFFF bytes, also through the provider's buffer.
    lib().packets.clear();
    DcmdMfiDpParams unlisted(0x7F000000, 0, 0, 0, small.get(), 100);
    unlisted.setControllerId(&id);
    EXPECT_EQ(0, dp->Send_MfiFrame(&unlisted));
    EXPECT_EQ(0xFFFFu, u32At(only().block.data(), 0));
}

TEST_F(ProviderTest, DriverCommandPacket) {
    uint8_t data[112];
    DriverMfiDPParams p(VX_DRIVER_CTRL_INFO_GET, 7, 8, 9, data);
    // Without a controller id the call answers 1 and stops before the library.
    EXPECT_EQ(1, dp->sendDriverCommand(&p));  // no controller id
    EXPECT_TRUE(lib().packets.empty());
    p.setControllerId(&id);
    lib().status = 0x8046;
    EXPECT_EQ(0x8046, dp->sendDriverCommand(&p));  // no busy mapping
    const RecordedPacket& r = only();
    EXPECT_EQ(6, r.packet.cmdType);
    EXPECT_EQ(3, r.packet.cmd);
    EXPECT_EQ(112u, u32At(r.block.data(), 0));
    EXPECT_EQ(VX_DRIVER_CTRL_INFO_GET, u32At(r.block.data(), 4));
    // The caller passes no such value; this field is filled in for driver commands.
    EXPECT_EQ(0xF0010000u, u32At(r.block.data(), 8));
    EXPECT_EQ(2, r.block[12]);
    EXPECT_EQ(7u, u32At(r.block.data(), 16));
    EXPECT_EQ(9u, u32At(r.block.data(), 24));

    // The opcode's 112 bytes reach a caller who holds 64 only through a buffer of the provider's.
    lib().packets.clear();
    lib().status = 0;
    lib().onCall = [](QxLibCmdParam*, uint8_t* block) {
        uint8_t* reply = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(u32At(block, 28)));
        std::memset(reply, 0xAB, u32At(block, 0));
    };
    std::unique_ptr<uint8_t[]> small(new uint8_t[64]);
    DriverMfiDPParams sized(VX_DRIVER_CTRL_INFO_GET, 0, 0, 0, small.get(), 64);
    sized.setControllerId(&id);
    EXPECT_EQ(0, dp->sendDriverCommand(&sized));
    EXPECT_EQ(112u, u32At(only().block.data(), 0));
    EXPECT_NE(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(small.get())), u32At(only().block.data(), 28));
    // Of the 112 bytes the library wrote, the first 64 arrive, which is all the caller has room
    // for.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(0xAB, small[i]);
}

TEST_F(ProviderTest, ScsiBlockAndCopyBackOnFailureBoundedByTheRequest) {
    uint8_t cdb[10] = {0x2A, 0, 0, 0, 0, 0x10, 0, 0, 1, 0};
    std::unique_ptr<uint8_t[]> data(new uint8_t[16]);
    for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(i + 1);
    DcdbMfiDpParams p(4, 0x21, 3, 10, cdb, 16, data.get(), 3, 0, nullptr, 0x77);
    p.setControllerId(&id);
    lib().status = 0x2D;
    lib().onCall = [](QxLibCmdParam*, uint8_t* block) {
        // SCSI data follows the 64-byte head inside the block, so the reply is written there and
        // the provider copies it out.
        std::memset(block + 64, 0xCD, 16);
        // The returned length is not to be believed beyond the request: copying 4096 bytes would
        // run past both the 80-byte block and the caller's 16 bytes.
        uint32_t tooLong = 4096;  // more than the request
        std::memcpy(block + 60, &tooLong, 4);
        block[10] = 2;
    };
    EXPECT_EQ(0x2D, dp->Send_MfiFrame(&p));
    const RecordedPacket& r = only();
    EXPECT_EQ(6, r.packet.cmdType);
    EXPECT_EQ(0, r.packet.cmd);
    EXPECT_EQ(0x21, u16At(r.packet.cmdParam_1b, 0));
    EXPECT_EQ(16u + 64, r.packet.dataSize);
    EXPECT_EQ(0x21, u16At(r.block.data(), 0));
    // Follows the first constructor argument: 4 gives 1 here, while 3 gives 0 in the next test.
    EXPECT_EQ(1, r.block[2]);
    EXPECT_EQ(3, r.block[3]);
    EXPECT_EQ(3, r.block[4]);
    EXPECT_EQ(0x77, u16At(r.block.data(), 8));
    EXPECT_EQ(10, r.block[11]);
    EXPECT_EQ(0, std::memcmp(r.block.data() + 12, cdb, 10));
    // The record was taken before the hook ran, so it shows the outgoing 16 and not the 4096
    // written by the hook.
    EXPECT_EQ(16u, u32At(r.block.data(), 60));
    EXPECT_EQ(1, r.block[64]);  // the outgoing data
    EXPECT_EQ(16, r.block[79]);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(0xCD, data[i]);  // copied back despite the failure
}

TEST_F(ProviderTest, ScsiReadSendsNoDataAndALogicalDriveIsMarked) {
    uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t data[36];
    std::memset(data, 0x5A, sizeof(data));
    DcdbMfiDpParams p(3, 2, 0, 6, cdb, sizeof(data), data, 2, 0, nullptr);
    p.setControllerId(&id);
    lib().onCall = [](QxLibCmdParam*, uint8_t* block) {
        // The library reports 8 of the 36 bytes although it writes them all, so the copy must stop
        // after index 7.
        uint32_t shorter = 8;
        std::memcpy(block + 60, &shorter, 4);
        std::memset(block + 64, 0x11, 36);
    };
    EXPECT_EQ(0, dp->Send_MfiFrame(&p));
    const RecordedPacket& r = only();
    EXPECT_EQ(0, r.block[2]);
    // For a read the data area goes out as zeros; the caller's 0x5A bytes must not reach the
    // library.
    for (int i = 64; i < 100; ++i) EXPECT_EQ(0, r.block[i]);
    EXPECT_EQ(0x11, data[7]);
    EXPECT_EQ(0x5A, data[8]);  // only the returned length comes back
}

TEST_F(ProviderTest, SmpEdgeCases) {
    uint8_t request[8] = {0x40, 0x10};
    std::unique_ptr<uint8_t[]> response(new uint8_t[16]);
    // Both ways with a zero response length: no request bytes go out.
    SMPMfiDpParams none(7, 0x5000ull, 3, request, response.get(), sizeof(request), 0);
    none.setControllerId(&id);
    EXPECT_EQ(0, dp->Send_MfiFrame(&none));
    // The size is 26 bytes of fixed part plus 8 of request and 0 of response; the request is
    // counted even though its bytes stay zero.
    EXPECT_EQ(26u + 8, only().packet.dataSize);
    for (size_t i = 24; i < only().block.size(); ++i) EXPECT_EQ(0, only().block[i]);

    // A missing request buffer: 1 without a call.
    lib().packets.clear();
    SMPMfiDpParams missing(7, 0x5000ull, 3, nullptr, response.get(), 8, 16);
    missing.setControllerId(&id);
    EXPECT_EQ(1, dp->Send_MfiFrame(&missing));
    EXPECT_TRUE(lib().packets.empty());

    SMPMfiDpParams p(7, 0x500605B00000ABFFull, 3, request, response.get(), sizeof(request), 16, 0, 0, 0, 0, 0, 4, 1);
    p.setControllerId(&id);
    lib().onCall = [](QxLibCmdParam*, uint8_t* block) {
        // The response area starts at offset 24, and the length at 16 claims 1000 bytes; the copy
        // back has to stop at the caller's 16.
        std::memset(block + 24, 0x41, 16);
        uint32_t tooLong = 1000;
        std::memcpy(block + 16, &tooLong, 4);
    };
    std::memset(response.get(), 0, 16);
    EXPECT_EQ(0, dp->Send_MfiFrame(&p));
    const RecordedPacket& r = only();
    EXPECT_EQ(6, r.packet.cmdType);
    EXPECT_EQ(5, r.packet.cmd);
    EXPECT_EQ(16u + 8 + 26, r.packet.dataSize);
    // The 64-bit address is stored with its low word first, at offset 0, and its high word at 4.
    EXPECT_EQ(0x500605B00000ABFFull,
              (static_cast<uint64_t>(u32At(r.block.data(), 4)) << 32) | u32At(r.block.data(), 0));
    EXPECT_EQ(3, r.block[10]);
    EXPECT_EQ(4, r.block[12]);
    EXPECT_EQ(16u, u32At(r.block.data(), 16));
    EXPECT_EQ(8u, u32At(r.block.data(), 20));
    // The request lies behind the response area: 24 bytes of head plus 16 of response put its
    // first byte at 40.
    EXPECT_EQ(0x40, r.block[24 + 16]);
    EXPECT_EQ(0x41, response[15]);

    // Response copied only on success; no port gives 0xFF.
    lib().packets.clear();
    lib().status = 4;
    std::memset(response.get(), 0, 16);
    SMPMfiDpParams failing(7, 1, 2, request, response.get(), 8, 16);
    failing.setControllerId(&id);
    EXPECT_EQ(4, dp->Send_MfiFrame(&failing));
    EXPECT_EQ(0xFF, only().block[12]);
    // The hook from the call before is still set and writes 0x41 into the block, so a 0 here
    // proves that a failed call copies nothing back.
    EXPECT_EQ(0, response[0]);
}

TEST_F(ProviderTest, StpEdgeCases) {
    uint8_t fis[20] = {0x27, 0x80, 0xB0, 0xD0};
    uint8_t reply[20];
    std::unique_ptr<uint8_t[]> data(new uint8_t[512]);
    std::memset(data.get(), 0x77, 512);
    // A read: no data goes out; the data comes back only on success.
    StpMfiDpParams read(8, 5, 0, fis, 20, reply, 512, data.get(), 2, 17);
    read.setControllerId(&id);
    lib().status = 45;
    // The data area follows the 40-byte head and the 20-byte reply, so it starts at offset 60 and
    // its length is held at 36.
    lib().onCall = [](QxLibCmdParam*, uint8_t* block) { std::memset(block + 40 + 20, 0x99, 512); };
    EXPECT_EQ(45, dp->Send_MfiFrame(&read));
    const RecordedPacket& r = only();
    EXPECT_EQ(2, r.packet.cmd);
    // 20 bytes of reply, 512 of data and 42 of fixed part, 574 in all.
    EXPECT_EQ(20u + 512 + 42, r.packet.dataSize);
    EXPECT_EQ(5, r.block[0]);
    EXPECT_EQ(2, r.block[1]);
    EXPECT_EQ(17u, u32At(r.block.data(), 4));
    EXPECT_EQ(0xB0, r.block[10]);
    EXPECT_EQ(20u, u32At(r.block.data(), 32));
    EXPECT_EQ(512u, u32At(r.block.data(), 36));
    for (int i = 60; i < 572; ++i) ASSERT_EQ(0, r.block[i]);
    // Unlike SCSI, a failed STP read leaves the caller's data alone, although the library wrote
    // 0x99 into the block.
    EXPECT_EQ(0x77, data[0]);

    lib().packets.clear();
    lib().status = 0;
    lib().onCall = [](QxLibCmdParam*, uint8_t* block) {
        std::memset(block + 40 + 20, 0x99, 512);
        // Claims far more than the 512 bytes asked for; the copy must keep to the request.
        uint32_t tooLong = 100000;
        std::memcpy(block + 36, &tooLong, 4);
    };
    EXPECT_EQ(0, dp->Send_MfiFrame(&read));
    EXPECT_EQ(0x99, data[511]);

    // A write without data: 1 without a call.
    lib().packets.clear();
    StpMfiDpParams write(8, 5, 0, fis, 20, reply, 512, nullptr, 1, 18);
    write.setControllerId(&id);
    EXPECT_EQ(1, dp->Send_MfiFrame(&write));
    EXPECT_TRUE(lib().packets.empty());
}

TEST_F(ProviderTest, NvmeBlock) {
    uint8_t command[68] = {};
    command[0] = 0xEE;  // the header is not sent
    command[4] = 0x06;  // identify
    command[4 + 40] = 1;
    std::unique_ptr<uint8_t[]> data(new uint8_t[4096]);
    NvmeMfiDpParams p(9, 0x31, 68, command, 4096, data.get(), 2, 50, 0, 0, 0x44);
    p.setControllerId(&id);
    lib().onCall = [](QxLibCmdParam*, uint8_t* block) {
        std::memset(block + 228, 0x3C, 4096);
        // Twice the 4096 bytes that the block and the caller's buffer hold, so the copy back has
        // to be limited by the request.
        uint32_t tooLong = 8192;
        std::memcpy(block + 224, &tooLong, 4);
    };
    EXPECT_EQ(0, dp->Send_MfiFrame(&p));
    const RecordedPacket& r = only();
    EXPECT_EQ(4, r.packet.cmd);
    EXPECT_EQ(0x31, u16At(r.packet.cmdParam_1b, 0));
    EXPECT_EQ(4096u + 228, r.packet.dataSize);
    EXPECT_EQ(0x31, u16At(r.block.data(), 0));
    EXPECT_EQ(2, r.block[2]);
    EXPECT_EQ(0x44, u16At(r.block.data(), 6));
    // The 68 bytes given less the 4-byte header leave 64, copied from offset 10 on; command[44]
    // therefore lands at block[50].
    EXPECT_EQ(64, u16At(r.block.data(), 8));
    EXPECT_EQ(0x06, r.block[10]);
    EXPECT_EQ(1, r.block[10 + 40]);
    EXPECT_EQ(50, u16At(r.block.data(), 138));
    EXPECT_EQ(4096u, u32At(r.block.data(), 224));
    EXPECT_EQ(0x3C, data[4095]);
}

TEST_F(ProviderTest, HandlerSlotsAndMissingPieces) {
    EXPECT_FALSE(dp->canHandle(4));
    for (uint8_t kind : {0, 1, 2, 3, 5, 6}) EXPECT_TRUE(dp->canHandle(kind));

    // A kind-0 object that is no MFI parameter object: the handler's -1 arrives as 65535.
    class OddParams : public DpParams {
    public:
        OddParams() : DpParams(nullptr) {}
        uint8_t getKind() const override { return kDcmd; }
    } odd;
    // It is accepted by its kind but is not the class the handler expects, and the handler's
    // negative result passes through a 16-bit unsigned value: -1 becomes 65535.
    EXPECT_EQ(65535, dp->process(odd));

    uint8_t buffer[24];
    DcmdMfiDpParams noId(VX_DCMD_CTRL_OEM_INFO_GET, 0, 0, 0, buffer);
    EXPECT_EQ(1, dp->Send_MfiFrame(&noId));

    class NoEntryDp : public QuarrixDp {
    public:
        NoEntryDp() : QuarrixDp(static_cast<ProcessLibCommandFn>(nullptr)) {}
        int getLibraryKind() override { return 0; }
    } noEntry;
    // With the id now set, the 1 that follows can come only from the absent entry point.
    noId.setControllerId(&id);
    EXPECT_EQ(1, noEntry.Send_MfiFrame(&noId));
    QxLibCmdParam packet = {};
    EXPECT_EQ(1, noEntry.processLibCommand(&packet));
    // Covers all the calls above, the one without an id as well as those without an entry point:
    // each answered by itself and none reached the library.
    EXPECT_TRUE(lib().packets.empty());
}

}  // namespace

// The IT library over a fake platform: transport records and retries, page-length cache, the
// sequence queue, the command table and its pre-initialisation rules, INI settings, limits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/FileIOLibStdC.h"
#include "itadapters/FakePlatform.h"
#include "itadapters/LibraryState.h"
#include "itadapters/LogCapture.h"
#include "libs/quarrix_it/ItDcmd.h"
#include "libs/quarrix_it/ItDispatch.h"
#include "libs/quarrix_it/ItEvents.h"
#include "libs/quarrix_it/ItHealth.h"
#include "libs/quarrix_it/ItInit.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItMonitor.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"

using namespace qxit;

namespace {

const uint32_t kCtrl = 0x05000000;

// The driver records hold pointers as 32-bit words. This cast and the one below turn a pointer
// into such a word and back, so the round trip gives the same pointer only while addresses fit in
// 32 bits.
uint32_t address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
uint8_t* at(uint32_t a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); }

// Fixture with one registered controller over a fake platform. Tests hook onIoctl for the control
// device road or onInvoke for the management road, and VMWARE_NATIVE_DRV_SUPPORT chooses which of
// the two the library takes.
class ItLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        previous = installItPlatform(&fake);
        DebugInit();
        // The two numbers tell the roads apart in the records: word 0 of a control device record
        // is expected to be 3, and word 0 of a management record 4.
        ASSERT_NE(nullptr, ResetWithOneController(kCtrl, 3, 4));
        // The management call is made on this slot's own handle, a third number, so that a test
        // can tell it from the two adapter numbers above.
        mgmtHandle[0] = 9;
    }
    // The controllers are cleaned up while the fake is still installed, and the previous platform
    // goes back last. The road flag is global, so a test that set it to 1 would otherwise change
    // the road of the tests after it.
    void TearDown() override {
        CleanCtrls();
        VMWARE_NATIVE_DRV_SUPPORT = 0;
        installItPlatform(previous);
    }

    // One MPI request with a frame of frameSize bytes (0x11 each) and the given time-out.
    uint32_t send(uint32_t timeout, uint32_t frameSize, uint32_t ctrlId = kCtrl) {
        // The frame is a member rather than a local, so its address is still valid after the call
        // and a test can compare it with the address found in the record.
        frame.assign(frameSize, 0x11);
        QX_MPI_IOCTL_S r;
        std::memset(&r, 0, sizeof(r));
        r.ctrlId = ctrlId;
        r.timeout = timeout;
        r.pMessageFrame = frame.data();
        r.messageFrameSize = frameSize;
        r.pReplyFrame = reply;
        r.replyFrameSize = sizeof(reply);
        return SendMpiIoctl(&r);
    }

    FakePlatform fake;
    ItPlatform* previous = nullptr;
    std::vector<uint8_t> frame;
    uint8_t reply[256] = {0};
};

// A record is 52 bytes of head with the frame right behind it. Time-outs below 180 are raised to
// 180 (30 and 0 both become 180) while 600 stays. The last word of the head is the frame's size in
// 4-byte words: 0x2C is 44 bytes, so 11; 12 bytes give 3 and 28 give 7.
TEST_F(ItLibrary, TheControlDeviceRecordCarriesTheFrameInlineWithTheTimeOutRaised) {
    const struct {
        uint32_t timeout, frameSize, sentTimeout, sgeOffset;
    } cases[] = {{30, 0x2C, 180, 11}, {600, 12, 600, 3}, {0, 28, 180, 7}};
    for (const auto& c : cases) {
        std::vector<uint8_t> seen;
        uint32_t code = 0;
        fake.onIoctl = [&](uint32_t request, uint8_t* record) {
            code = request;
            // The record is copied during the call because the checks run after send has returned,
            // when the library's record can no longer be relied on.
            seen.assign(record, record + 52 + c.frameSize);
            return 0;
        };
        ASSERT_EQ(QX_SUCCESS, send(c.timeout, c.frameSize));
        EXPECT_EQ(kIoctlMpiCommand, code);
        EXPECT_EQ(3u, rd32(seen.data(), 0));
        EXPECT_EQ(c.sentTimeout, rd32(seen.data(), 12));
        EXPECT_EQ(address(reply), rd32(seen.data(), 16));
        EXPECT_EQ(256u, rd32(seen.data(), 32));
        EXPECT_EQ(c.sgeOffset, rd32(seen.data(), 48));
        EXPECT_EQ(std::vector<uint8_t>(c.frameSize, 0x11), std::vector<uint8_t>(seen.begin() + 52, seen.end()));
    }
}

// On this road the word at offset 52, where the control device record starts its inline frame,
// holds the frame's address instead.
TEST_F(ItLibrary, TheManagementRecordPassesTheFrameByAddressOnTheSlotsHandle) {
    VMWARE_NATIVE_DRV_SUPPORT = 1;
    uint32_t handle = 0, frameAddress = 0, ioc = 0;
    uint64_t callback = 0;
    fake.onInvoke = [&](uint32_t h, uint64_t cb, uint8_t* record) {
        handle = h;
        callback = cb;
        ioc = rd32(record, 0);
        frameAddress = rd32(record, 52);
        return 0;
    };
    ASSERT_EQ(QX_SUCCESS, send(0, 12));
    EXPECT_EQ(9u, handle);
    EXPECT_EQ(18u, callback);
    EXPECT_EQ(4u, ioc);
    EXPECT_EQ(address(frame.data()), frameAddress);

    int invoked = 0;
    fake.onInvoke = [&](uint32_t, uint64_t, uint8_t*) { return ++invoked, 0; };
    // No slot holds kCtrl + 1, so the request must be refused before it reaches the platform; the
    // counter in the new hook proves that no call was made.
    EXPECT_EQ(QX_ERR_INVALID_CTRL, send(0, 12, kCtrl + 1));
    EXPECT_EQ(0, invoked);
}

// The limit is 181 attempts in all: the first one and 180 repeats. Each repeat is preceded by a
// sleep of 2000, so there is one sleep fewer than attempts and none after the last refusal. Both
// roads must keep the same rule.
TEST_F(ItLibrary, ABusyDriverIsAskedAgainEveryTwoSecondsAtMost181Times) {
    const struct {
        bool management;
        int busy;  // answers of EAGAIN before success; -1: for ever
        uint32_t status, attempts;
    } cases[] = {{false, 3, QX_SUCCESS, 4},
                 {false, -1, QX_ERR_DRIVER_BUSY, 181},
                 {true, 3, QX_SUCCESS, 4},
                 {true, -1, QX_ERR_DRIVER_BUSY, 181}};
    for (const auto& c : cases) {
        VMWARE_NATIVE_DRV_SUPPORT = c.management ? 1 : 0;
        uint32_t calls = 0;
        fake.onIoctl = [&](uint32_t, uint8_t*) {
            // The comma raises the count before it is compared. With busy = 3, calls 1 to 3 answer
            // EAGAIN and call 4 succeeds. The negative case is tested first, so -1 is not cast to
            // a huge unsigned number as the limit.
            return ++calls, (c.busy < 0 || calls <= uint32_t(c.busy)) ? EAGAIN : 0;
        };
        fake.onInvoke = [&](uint32_t, uint64_t, uint8_t*) {
            return ++calls, (c.busy < 0 || calls <= uint32_t(c.busy)) ? EAGAIN : 0;
        };
        // The fake lives through all cases of the test, so the sleeps of the case before must be
        // dropped before they are compared.
        fake.slept.clear();
        EXPECT_EQ(c.status, send(0, 12)) << c.management;
        EXPECT_EQ(c.attempts, calls);
        EXPECT_EQ(std::vector<uint32_t>(c.attempts - 1, 2000), fake.slept);
    }
}

TEST_F(ItLibrary, AFailedDriverRequestLeavesTheCallersBufferUnchanged) {
    uint8_t buffer[20];
    std::memset(buffer, 0xAB, sizeof(buffer));
    // The fake overwrites 20 bytes of the record and then fails, as a driver might that stops half
    // way. The buffer keeps its 0xAB only if the library copies the record back on success alone.
    fake.onIoctl = [](uint32_t, uint8_t* record) {
        std::memset(record + 12, 0, 20);
        return EIO;
    };
    EXPECT_EQ(QX_ERR_IOCTL_FAILED, DriverPassThru(kCtrl, kReqEventQuery, buffer, sizeof(buffer), nullptr));
    EXPECT_EQ(std::vector<uint8_t>(20, 0xAB), std::vector<uint8_t>(buffer, buffer + 20));
}

// An IOC with IOC page 0 (28 bytes) and IOC log page 0 (68 bytes); counts the requests.
struct PageIoc {
    int requests = 0;
    uint16_t status = 0;
    uint32_t logInfo = 0;
    // Plays both steps of a page read. Action 0 in the frame's first byte asks for the header and
    // gets the length only; another action also fills the data buffer. The tests install the
    // object through std::ref, because std::function would otherwise hold a copy and the test's
    // own request counter would stay at 0.
    int operator()(uint32_t, uint8_t* record) {
        ++requests;
        const uint8_t* f = record + 52;
        uint8_t* r = at(rd32(record, 16));
        uint8_t* data = at(rd32(record, 20));
        std::memset(r, 0, 24);
        wr16(r, 14, status);
        wr32(r, 16, logInfo);
        // A page type of 0xF in the low four bits marks an extended page. Its length goes into the
        // 16-bit word at reply byte 4, while a plain page has it in the single byte 21. Both count
        // 4-byte words: 68 bytes give 17 and 28 give 7.
        bool log = (f[23] & 0xF) == 0xF;
        uint32_t length = log ? 68 : 28;
        r[23] = f[23];
        if (log)
            wr16(r, 4, static_cast<uint16_t>(length / 4));
        else
            r[21] = static_cast<uint8_t>(length / 4);
        // The word at offset 36 is the room of the data buffer. The fill stops at the smaller of
        // room and page length, so a caller that offers less than the page is not overrun by the
        // fake.
        if (f[0] != 0 && data != nullptr)
            std::memset(data, 0x5A, rd32(record, 36) < length ? rd32(record, 36) : length);
        return 0;
    }
};

TEST_F(ItLibrary, TheConfigurationSpaceComesFromTheDriverElseFromTheToolRunWithFixedWords) {
    // Three different numbers, so that a mix-up of bus, device and function shows in the tool's
    // -b, -s and -f words below.
    gQXSystemIT.ctrl[0].pciBus = 5;
    gQXSystemIT.ctrl[0].pciDevice = 1;
    gQXSystemIT.ctrl[0].pciFunction = 2;
    fake.onIoctl = [](uint32_t request, uint8_t* record) {
        if (request != kReqPciInfo) return EINVAL;
        std::memset(record + 24, 0xD1, 256);
        return 0;
    };
    uint8_t space[256] = {0};
    ASSERT_EQ(QX_SUCCESS, GetPCIInfoFunc(kCtrl, space, sizeof(space)));
    EXPECT_EQ(0xD1, space[255]);
    EXPECT_TRUE(fake.started.empty());

    // The driver refuses: the tool where "which" finds it, run with fixed words and no shell.
    fake.onIoctl = [](uint32_t, uint8_t*) { return EIO; };
    // The answer ends in a newline, as a command's output does. The run expected below has the
    // path without it, so the library must trim the answer before it starts the tool.
    fake.outputs[itpaths::kWhichTool] = "/usr/sbin/pci-info\n";
    fake.output = std::string(256, '\x7E');
    ASSERT_EQ(QX_SUCCESS, GetPCIInfoFunc(kCtrl, space, sizeof(space)));
    EXPECT_EQ(0x7E, space[0]);
    const std::vector<std::string> which = {itpaths::kWhichTool, "pci-info"};
    EXPECT_EQ(
        (std::vector<std::vector<std::string>>{which, {"/usr/sbin/pci-info", "-b", "5", "-s", "1", "-f", "2", "-c"}}),
        fake.runs);
    // "which" finds nothing, no full path, or a tool outside the platform folders: the tool's own place.
    for (const char* answer : {"", "pci-info\n", "/tmp/pci-info\n"}) {
        // The fake keeps its list of runs, so it is emptied for each answer. Two runs are then
        // expected: the question to "which" at index 0 and the tool at index 1.
        fake.runs.clear();
        fake.outputs[itpaths::kWhichTool] = answer;
        ASSERT_EQ(QX_SUCCESS, GetPCIInfoFunc(kCtrl, space, sizeof(space)));
        ASSERT_EQ(2u, fake.runs.size()) << answer;
        EXPECT_EQ(std::string(itpaths::kPciTool), fake.runs[1][0]) << answer;
    }
}

// The tool's output is the configuration space only when it holds all 256 bytes: a shorter one
// fails the read and leaves the caller's buffer as it was; a longer one gives its first 256.
TEST_F(ItLibrary, AShortToolOutputIsNoConfigurationSpace) {
    fake.onIoctl = [](uint32_t, uint8_t*) { return EIO; };
    fake.outputs[itpaths::kWhichTool] = "";
    const struct {
        size_t printed;
        uint32_t status;
    } cases[] = {{0, QX_ERR_IOCTL_FAILED},
                 {1, QX_ERR_IOCTL_FAILED},
                 {255, QX_ERR_IOCTL_FAILED},
                 {256, QX_SUCCESS},
                 {300, QX_SUCCESS}};
    for (const auto& c : cases) {
        // The capture is made anew for each case, so the count of failure lines below is that of
        // this case and does not add up over the refused sizes.
        LogCapture log;
        fake.output = std::string(c.printed, '\x7E');
        uint8_t space[256];
        std::memset(space, 0xEE, sizeof(space));
        EXPECT_EQ(c.status, GetPCIInfoFunc(kCtrl, space, sizeof(space))) << c.printed;
        // Both ends of the buffer are checked. On success the tool's 0x7E must reach byte 255; on
        // failure even byte 0 must keep 0xEE, which rules out copying a short output and then
        // reporting the error.
        const uint8_t want = c.status == QX_SUCCESS ? 0x7E : 0xEE;
        EXPECT_EQ(want, space[0]) << c.printed;
        EXPECT_EQ(want, space[255]) << c.printed;
        EXPECT_EQ(c.status == QX_SUCCESS ? 0u : 1u, log.lines("GetPCIInfoFunc: Failed to read from").size())
            << c.printed;
    }
}

TEST_F(ItLibrary, AUtilitysPathIsWhatWhichAnswersThroughThePlatform) {
    LogCapture log;
    fake.outputs[itpaths::kWhichTool] = "/opt/tools/pci-info\n";
    EXPECT_EQ("/opt/tools/pci-info", GetPathOfUtility("pci-info", kUtilityPathSize));
    EXPECT_EQ((std::vector<std::string>{itpaths::kWhichTool, "pci-info"}), fake.started);
    // At most size bytes of the answer are read.
    EXPECT_EQ("/opt", GetPathOfUtility("pci-info", 4));
    // Each failure answers nothing, with its line: the console OS query, the start in and out of
    // the console OS, the read.
    fake.cosStatus = -1;
    EXPECT_EQ("", GetPathOfUtility("pci-info", kUtilityPathSize));
    // Each failure is taken back before the next one is set up, since an earlier step that still
    // failed would hide the later one. The open failure is the exception: it stays for two calls,
    // which differ in cosAnswer and so log different lines.
    fake.cosStatus = 0;
    fake.pOpenStatus = -1;
    EXPECT_EQ("", GetPathOfUtility("pci-info", kUtilityPathSize));
    fake.cosAnswer = 1;
    EXPECT_EQ("", GetPathOfUtility("pci-info", kUtilityPathSize));
    fake.cosAnswer = 0;
    fake.pOpenStatus = 0;
    fake.outputs[itpaths::kWhichTool] = "";
    EXPECT_EQ("", GetPathOfUtility("pci-info", kUtilityPathSize));
    // The four lines are all that was logged under this name, so the two successful calls at the
    // start must have logged nothing.
    EXPECT_EQ((std::vector<std::string>{
                  "GetPathOfUtility: VmkuserCompat_InCOS failed!", "GetPathOfUtility: Failed to execute which pci-info",
                  "GetPathOfUtility: popen call failed", "GetPathOfUtility: Failed to read from which pci-info"}),
              log.lines("GetPathOfUtility"));
}

TEST_F(ItLibrary, APageLengthIsAskedOnceExceptTheLogPagesWhoseLengthChanges) {
    PageIoc ioc;
    fake.onIoctl = std::ref(ioc);
    uint8_t* page = nullptr;
    ASSERT_EQ(QX_SUCCESS, GetIOCPage0(kCtrl, &page));
    std::free(page);
    // A first read costs two requests, the header for the length and then the page. The second
    // read knows the length and costs one, which makes 3. Each of the two log page reads below
    // asks for the header again, so 3 + 2 * 2 gives 7.
    EXPECT_EQ(2, ioc.requests);
    ASSERT_EQ(QX_SUCCESS, GetIOCPage0(kCtrl, &page));
    std::free(page);
    EXPECT_EQ(3, ioc.requests);
    uint32_t length = 0;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(QX_SUCCESS, GetLogPage0(kCtrl, &page, &length));
        std::free(page);
    }
    EXPECT_EQ(7, ioc.requests);
    EXPECT_EQ(68u, length);
}

TEST_F(ItLibrary, EachControllerLearnsItsOwnPageLengths) {
    // IOC page 0 of 28 bytes on the adapter with handle 3, of 40 on the one with handle 5.
    QX_IT_CTRL_S second;
    ClearSlot(&second);
    second.ctrlId = kCtrl + 1;
    // The handle is what the fake IOC sees in word 0 of the record, so it decides which page
    // length the adapter reports. The controller id does not appear in what the fake looks at.
    second.m_handle = 5;
    ASSERT_TRUE(AddCtrl(second));
    std::vector<uint8_t> headerOf;
    fake.onIoctl = [&](uint32_t, uint8_t* record) {
        const uint8_t* f = record + 52;
        uint8_t* r = at(rd32(record, 16));
        uint8_t* data = at(rd32(record, 20));
        const uint32_t length = rd32(record, 0) == 5 ? 40 : 28;
        std::memset(r, 0, 24);
        r[21] = static_cast<uint8_t>(length / 4);
        r[23] = f[23];
        // Header requests are noted by handle. After two rounds the list must still be 3, 5: one
        // question for each adapter, with the second round served from the lengths already learnt.
        if (f[0] == 0) headerOf.push_back(static_cast<uint8_t>(rd32(record, 0)));
        if (f[0] != 0 && data != nullptr) std::memset(data, 0x5A, std::min(rd32(record, 36), length));
        return 0;
    };
    auto lengthOf = [](uint32_t ctrlId) {
        uint8_t* page = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(QX_SUCCESS, ReadPage(ctrlId, 1, 0, 0, 0, kActionReadCurrent, &page, 4, &length));
        // The last byte is checked as well as the length. It is 0x5A only when the whole page was
        // fetched, although the read starts from a size of 4; a page not filled to its end counts
        // as length 0 and fails the comparison.
        const bool filled = page != nullptr && page[length - 1] == 0x5A;
        std::free(page);
        return filled ? length : 0;
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(28u, lengthOf(kCtrl));
        EXPECT_EQ(40u, lengthOf(kCtrl + 1));
    }
    EXPECT_EQ((std::vector<uint8_t>{3, 5}), headerOf);
    // A slot given to another adapter starts without the lengths of the one before.
    RemoveLastCtrl();
    // The controller id stays the same but the adapter behind it is now the one with the 28-byte
    // page. A length left over in the slot would answer 40 and skip the header request, so the
    // third entry in headerOf proves that the slot started empty.
    second.m_handle = 3;
    ASSERT_TRUE(AddCtrl(second));
    EXPECT_EQ(28u, lengthOf(kCtrl + 1));
    EXPECT_EQ((std::vector<uint8_t>{3, 5, 3}), headerOf);
}

TEST_F(ItLibrary, APageReadAnswersTheRequestsStatusOrRefusesAWriteAction) {
    PageIoc ioc;
    fake.onIoctl = std::ref(ioc);
    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    PreparePageRequest(&req, kCtrl, 1, 0, 0, 0);
    // The buffer comes from the C heap because GetConfigPage may put another one in its place, and
    // the test releases whatever pData holds at the end with std::free.
    req.pData = static_cast<uint8_t*>(std::calloc(1, 4));
    req.dataLen = 4;
    EXPECT_EQ(QX_ERR_INVALID_PARAMETER, GetConfigPage(&req, kActionWriteCurrent));
    EXPECT_EQ(1, ioc.requests);  // the header only
    // A buffer smaller than the page is replaced by one of the page's length.
    ASSERT_EQ(QX_SUCCESS, GetConfigPage(&req, kActionReadCurrent));
    EXPECT_EQ(28u, req.dataLen);
    EXPECT_EQ(0x5A, req.pData[27]);
    std::free(req.pData);

    const struct {
        uint16_t status;
        uint32_t logInfo, answer;
    } cases[] = {{0x20, 0xF0001, 0xF0001}, {0x20, 0x1, 0x4020}, {0x8022, 0, 0x4022}};
    for (const auto& c : cases) {
        // The length learnt by the reads above is wiped, so each case begins with the header
        // request and meets the failing status there. In the last case 0x8022 has its top bit set,
        // and that bit must not show in the answer 0x4022.
        std::memset(GetCtrl(kCtrl)->pageLengthCache, 0, sizeof(GetCtrl(kCtrl)->pageLengthCache));
        uint8_t* page = nullptr;
        PageIoc failing;
        failing.status = c.status;
        failing.logInfo = c.logInfo;
        fake.onIoctl = std::ref(failing);
        EXPECT_EQ(c.status == 0x20 ? QX_IOC_STATUS_BASE | 0x20 : c.answer, GetIOCPage0(kCtrl, &page));
        std::free(page);
    }
}

TEST_F(ItLibrary, TheLogsSequenceNumbersComeFromItsNewestOldestAndLastUndatedEntries) {
    // Entries 8, 9, 7 (stored unsorted); entry 8 has no time stamp (a boot or shutdown mark).
    std::vector<uint8_t> log(20 + 3 * kLogEntrySize, 0);
    log[3] = 0x0F;
    log[6] = 0x14;
    // The log page is a 20-byte head followed by the entries. The head gives the page's size in
    // 4-byte words at byte 4 and the number of entries at byte 16; an entry has its time stamp at
    // byte 0 and its sequence number at byte 12.
    wr16(log.data(), 4, static_cast<uint16_t>(log.size() / 4));
    wr16(log.data(), 16, 3);
    const uint16_t seq[] = {8, 9, 7};
    for (int i = 0; i < 3; ++i) {
        uint8_t* e = log.data() + 20 + kLogEntrySize * i;
        wr16(e, 12, seq[i]);
        wr32(e, 0, seq[i] == 8 ? 0 : 1000 + i);
    }
    bool empty = false;
    // The page is copied for each request so that the empty flag can clear the entry count without
    // touching the log itself. The entries stay in the page, so the library has to go by the count
    // and not by what it finds behind the head.
    fake.onIoctl = [&](uint32_t, uint8_t* record) {
        uint8_t* r = at(rd32(record, 16));
        uint8_t* data = at(rd32(record, 20));
        std::memset(r, 0, 24);
        r[23] = 0x1F;
        std::vector<uint8_t> page = log;
        if (empty) wr16(page.data(), 16, 0);
        wr16(r, 4, static_cast<uint16_t>(page.size() / 4));
        if (record[52] != 0 && data != nullptr)
            std::memcpy(data, page.data(), std::min<size_t>(page.size(), rd32(record, 36)));
        return 0;
    };
    uint8_t info[20];
    // The buffer is filled with 0xEE first, so a word the library leaves unwritten cannot pass for
    // a result.
    std::memset(info, 0xEE, sizeof(info));
    QxLibCmdParam p = makeLibPacket(kEvent, QX_GET_EVENT_SEQ_INFO, kCtrl, info, sizeof(info));
    ASSERT_EQ(QX_SUCCESS, GetEventSequenceInfo(&p));
    // The newest number is 9 and the oldest 7, although 7 is stored last and 8 first: the numbers
    // decide and not the positions. The last two words both name 8, the one entry without a time
    // stamp.
    EXPECT_EQ((std::vector<uint32_t>{9, 7, 7, 8, 8}),
              (std::vector<uint32_t>{rd32(info, 0), rd32(info, 4), rd32(info, 8), rd32(info, 12), rd32(info, 16)}));
    // An empty log is a success and not an error. All 20 bytes must be zeroed, which shows because
    // info still holds the numbers of the call before.
    empty = true;
    ASSERT_EQ(QX_SUCCESS, GetEventSequenceInfo(&p));
    EXPECT_EQ(std::vector<uint8_t>(20, 0), std::vector<uint8_t>(info, info + 20));
    // One byte too few is refused even though the pointer is good. The size is put right again
    // before the pointer is cleared, so that each refusal has a single cause.
    p.dataSize = 19;
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, GetEventSequenceInfo(&p));
    p.dataSize = 20;
    p.pData = 0;
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, GetEventSequenceInfo(&p));
}

TEST_F(ItLibrary, TheSequenceQueueOrdersWrappedNumbersAndCountsFromTheNextWanted) {
    // Firmware-log entries 65534, 65535, 0, 1: sorted 0, 1, 65534, 65535; newest 1, oldest 2.
    std::vector<uint8_t> log(4 * kLogEntrySize, 0);
    const uint16_t seq[] = {65534, 65535, 0, 1};
    for (int i = 0; i < 4; ++i) wr16(log.data(), kLogEntrySize * i + 12, seq[i]);
    CCircularQueue* q = nullptr;
    ASSERT_EQ(QX_SUCCESS, CCircularQueue_Constructor(&q, kQueueFirmwareLog, log.data(), 4));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 65534, 65535}), std::vector<uint32_t>(q->m_seqQueue, q->m_seqQueue + 4));
    // The queue is sorted by plain value, so after a wrap the newest is not at the end. The order
    // in time is 65534, 65535, 0, 1, which puts the newest at index 1 and the oldest right behind
    // it at index 2.
    EXPECT_EQ(1, GetNewestElementIndex(q));
    EXPECT_EQ(2, GetOldestElementIndex(q));
    EXPECT_EQ(-1, GetElementIndex(q, 2));
    // The next wanted number is one past the newest, so nothing is waiting. With next = 1 the
    // newest entry itself is still wanted and the count is 1.
    uint32_t next = 2;
    EXPECT_EQ(0, GetQueueCount(q, &next, kCtrl));
    next = 1;
    EXPECT_EQ(1, GetQueueCount(q, &next, kCtrl));
    CCircularQueue_Destructor(q);

    // A driver batch ends at the first record whose first word is 0.
    std::vector<uint8_t> batch(5 * kDriverEventSize, 0);
    // Records 0 to 4 carry the numbers 10 to 14, but the first word of record 2 is 0. The queue
    // therefore ends with 10 and 11 and a count of 2, even though records 3 and 4 look valid.
    for (int i = 0; i < 5; ++i) {
        wr32(batch.data(), kDriverEventSize * i, i == 2 ? 0 : 0x1C);
        wr32(batch.data(), kDriverEventSize * i + 4, 10 + i);
    }
    ASSERT_EQ(QX_SUCCESS, CCircularQueue_Constructor(&q, kQueueDriver, batch.data(), 5));
    EXPECT_EQ(2, q->m_count);
    next = 5;  // older than the oldest: counted from the oldest
    EXPECT_EQ(2, GetQueueCount(q, &next, kCtrl));
    // The caller's number is moved forward as well: 5 becomes 10, the oldest entry still held, so
    // the caller knows from where the count of 2 runs.
    EXPECT_EQ(10u, next);
    CCircularQueue_Destructor(q);

    // An empty queue needs no data and is still built with success. Its newest index is -1, so a
    // caller must check the index before it uses it to look into m_seqQueue.
    ASSERT_EQ(QX_SUCCESS, CCircularQueue_Constructor(&q, kQueueLibrary, nullptr, 0));
    EXPECT_EQ(0, q->m_count);
    EXPECT_EQ(-1, GetNewestElementIndex(q));
    next = 0;
    EXPECT_EQ(0, GetQueueCount(q, &next, kCtrl));
    CCircularQueue_Destructor(q);
}

TEST_F(ItLibrary, AControllerIsNeverAppendedOverAnother) {
    QX_IT_CTRL_S slot;
    ClearSlot(&slot);
    slot.ctrlId = kCtrl + 1;
    ASSERT_TRUE(AddCtrl(slot));
    // A count that lost track of slot 1 would put the next controller over it.
    --gQXSystemIT.ctrlCount;
    slot.ctrlId = kCtrl + 7;
    // The count now says 1 while slot 1 is in use. AddCtrl must look at the slot it is about to
    // fill and not trust the count alone; the line below checks that the controller in it
    // survived.
    EXPECT_FALSE(AddCtrl(slot));
    EXPECT_EQ(kCtrl + 1, gQXSystemIT.ctrl[1].ctrlId);
    // The count is put right so that the clean-up in TearDown finds both controllers.
    ++gQXSystemIT.ctrlCount;
}

TEST_F(ItLibrary, RegistrationsStayWithinTheirTables) {
    ASSERT_EQ(QX_SUCCESS, CAenRegistration_Reset());
    gQXSystemIT.initialised = 1;
    QX_REG_AEN_INPUT_S input;
    std::memset(&input, 0, sizeof(input));
    QX_REG_AEN_OUTPUT_S out;
    std::memset(&out, 0, sizeof(out));
    input.count = 65;
    EXPECT_EQ(QX_ERR_INVALID_PARAMETER, CAenRegistration_Register(&gAenRegIT, &input, &out));
    input.count = 1;
    input.regCtrl[0] = {kCtrl, 0x0000FFFF, 0};
    // The full table is faked by setting the count alone. It goes back to 0 before the next check,
    // which would otherwise be refused for the full table and not for its class and locale word.
    gAenRegIT.m_count = kMaxRegistrations;
    EXPECT_EQ(QX_ERR_MAX_REGISTRATIONS, CAenRegistration_Register(&gAenRegIT, &input, &out));
    gAenRegIT.m_count = 0;
    // Invalid class or locale words are refused with nothing left behind.
    input.regCtrl[0].classLocale = 0x05000000 | 0xFFFF;
    gAenRegIT.m_initAenDOne = 1;
    EXPECT_EQ(QX_ERR_INVALID_CTRL, CAenRegistration_Register(&gAenRegIT, &input, &out));
    EXPECT_EQ(0u, gAenRegIT.m_count);
    // The flag is global and outlives the fixture. The command table test below asserts that it is
    // 0 before it checks the rules that hold before initialisation.
    gQXSystemIT.initialised = 0;
}

TEST_F(ItLibrary, TheSignalMonitorStopsAtOnceAndIsJoinedWithItsStopFlagKept) {
    ghVastaDev = -1;  // the management road has no descriptor: the wait must still end
    ASSERT_EQ(QX_SUCCESS, RegisterMonitorSignal());
    // The steady clock is used because a change of the system time during the test must not alter
    // the measured wait.
    auto start = std::chrono::steady_clock::now();
    CleanupAenHandler();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(1u, gQuitAEN);
}

TEST_F(ItLibrary, StoppingTheMonitorsLogsTheirLinesAndJoinsThemAlsoWhenTheConsoleQueryFails) {
    ghVastaDev = -1;
    // When the console query fails, its line comes once before and once after the detach line. The
    // other lines stay the same, so a failed query is logged and the stop goes on to its end.
    const struct {
        const char* road;
        int cosStatus;
        std::vector<std::string> lines;
    } roads[] = {
        {"the query answers",
         0,
         {"CleanupAenHandler: Entry", "CleanupAenHandler: Calling pthread_detach",
          "CleanupAenHandler: After detach, freeing gpThreadEnclosureMonitorArgs", "CleanupAenHandler: Exit"}},
        {"the query fails",
         -1,
         {"CleanupAenHandler: Entry", "CleanupAenHandler: VmkuserCompat_InCOS failed!",
          "CleanupAenHandler: Calling pthread_detach", "CleanupAenHandler: VmkuserCompat_InCOS failed!",
          "CleanupAenHandler: After detach, freeing gpThreadEnclosureMonitorArgs", "CleanupAenHandler: Exit"}},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        // The query works again while the monitors are started, so that the failure set further
        // down is met by the stop alone. The capture also begins after the start and holds no
        // lines of it.
        fake.cosStatus = 0;
        ASSERT_EQ(QX_SUCCESS, RegisterMonitorSignal());
        ASSERT_EQ(QX_SUCCESS, setupEnclosureFaultMonitor());
        LogCapture log;
        fake.cosStatus = r.cosStatus;
        CleanupAenHandler();
        EXPECT_EQ(r.lines, log.lines("CleanupAenHandler"));
        // Both were joined: a second stop finds none to wait for.
        LogCapture again;
        CleanupAenHandler();
        EXPECT_EQ((std::vector<std::string>{"CleanupAenHandler: Entry", "CleanupAenHandler: Exit"}),
                  again.lines("CleanupAenHandler"));
    }
    fake.cosStatus = 0;
}

TEST(ItDispatch, AfterInitialisationTheReservedAndUnknownCodesAnswerWithTheirLinesAndLocks) {
    FakePlatform fake;
    ItPlatform* previous = installItPlatform(&fake);
    DebugInit();
    QX_IT_CTRL_S* ctrl = ResetWithOneController(kCtrl, 0);
    ASSERT_NE(nullptr, ctrl);
    // The flag is set by hand in place of a real initialisation, so the dispatcher applies its
    // rules for the time after it to the one controller of this test.
    gQXSystemIT.initialised = 1;
    // The locked column says whether the controller's mutex must be taken before the code is
    // refused. That holds for controller, drive, pass-through, event and enclosure codes and for
    // the types 3, 4 and 5. Type 0 and type 9 are refused without it. A null line means that no
    // refusal line is checked.
    const struct {
        uint8_t type, cmd;
        uint32_t status;
        bool locked;
        const char* line;  // the one that names the refusal
    } cases[] = {
        {1, 46, QX_ERR_NOT_SUPPORTED_BY_CTRL, true, nullptr},
        {1, 47, QX_ERR_NOT_SUPPORTED_BY_CTRL, true, nullptr},
        {8, 3, QX_ERR_INVALID_CMD, true, "ProcessLibCommandIT: QX_LOCATE_ENCL: Command not supported"},
        {3, 5, QX_ERR_INVALID_CMD, true, "ProcessLibCommandIT: cmdType = 0x3, cmd = 0x5, retVal = 0x800e"},
        {4, 1, QX_ERR_INVALID_CMD, true, "ProcessLibCommandIT: cmdType = 0x4, cmd = 0x1, retVal = 0x800e"},
        {5, 0, QX_ERR_INVALID_CMD, true, "ProcessLibCommandIT: cmdType = 0x5, cmd = 0x0, retVal = 0x800e"},
        {9, 1, QX_ERR_INVALID_CMD, false, "ProcessLibCommandIT: cmdType = 0x9, cmd = 0x1, retVal = 0x800e"},
        // Unknown codes of the types with commands: each type's own line.
        {0, 10, QX_ERR_INVALID_CMD, false, "ProcessLibCommandIT: QX_SYSTEM_CMD_TYPE: Unsupported cmd 0xa"},
        {1, 2, QX_ERR_INVALID_CMD, true, "ProcessLibCommandIT: QX_CTRL_CMD_TYPE: Unsupported cmd 0x2"},
        {1, 7, QX_ERR_INVALID_CMD, true, "ProcessLibCommandIT: QX_CTRL_CMD_TYPE: Unsupported cmd 0x7"},
        {2, 1, QX_ERR_INVALID_CMD, true, "ProcessLibCommandIT: QX_PD_CMD_TYPE: Unsupported cmd 0x1"},
        {6, 9, QX_ERR_INVALID_CMD, true, "ProcessLibCommandIT: QX_PASSTHRU_CMD_TYPE: Unsupported cmd 0x9"},
        {7, 3, QX_ERR_INVALID_CMD, true, "ProcessLibCommandIT: QX_EVENT_CMD_TYPE: Unsupported cmd 0x3"},
        {8, 6, QX_ERR_INVALID_CMD, true, "ProcessLibCommandIT: QX_ENCL_CMD_TYPE: Unsupported cmd 0x6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "." + std::to_string(c.cmd));
        LogCapture log;
        QxLibCmdParam p = makeLibPacket(c.type, c.cmd, kCtrl, nullptr, 0);
        EXPECT_EQ(static_cast<int>(c.status), ProcessLibCommandIT(&p));
        const std::vector<std::string> lines = log.lines();
        // Whole lines are compared, not parts of them, so a changed number or an added word in a
        // log line makes the check fail.
        auto logged = [&lines](const std::string& text) {
            return std::find(lines.begin(), lines.end(), text) != lines.end();
        };
        EXPECT_EQ(c.locked, logged("ProcessLibCommandIT: Ctrl mutex acquire"));
        if (c.line != nullptr) {
            EXPECT_TRUE(logged(c.line));
        }
        char exit[96];
        std::snprintf(exit, sizeof(exit), "ProcessLibCommandIT: Exit cmdType = 0x%x, cmd = 0x%x, retVal = 0x%x", c.type,
                      c.cmd, c.status);
        EXPECT_TRUE(logged(exit));
        // The mutex taken is released: another thread takes it at once.
        bool free = false;
        // The attempt is made from another thread because a recursive mutex would let its own
        // holder in again and hide a missing release. The join comes before the result is read, so
        // the read cannot race with the write.
        std::thread([&] {
            free = pthread_mutex_trylock(&ctrl->m_ctrlMutex) == 0;
            if (free) pthread_mutex_unlock(&ctrl->m_ctrlMutex);
        }).join();
        EXPECT_TRUE(free);
    }
    gQXSystemIT.initialised = 0;
    CleanCtrls();
    installItPlatform(previous);
}

TEST(ItDispatch, TheCommandTableHoldsEachCodeOnceAndThePreInitialisationRulesHold) {
    uint32_t count = 0;
    const ItCommandRow* rows = itCommandTable(&count);
    EXPECT_EQ(47u, count);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_NE(nullptr, rows[i].handler) << rows[i].name;
        // A command is known by its type and code together, so two rows with the same pair would
        // leave it open which handler runs. Each pair of rows is compared once.
        for (uint32_t j = i + 1; j < count; ++j)
            EXPECT_FALSE(rows[i].type == rows[j].type && rows[i].cmd == rows[j].cmd) << rows[i].name;
        // Commands of controllers, drives, pass-through, events and enclosures take the mutex.
        EXPECT_EQ(rows[i].type != 0, rows[i].locked) << rows[i].name;
    }
    EXPECT_EQ(static_cast<int>(QX_ERR_INCORRECT_DATA_POINTER), ProcessLibCommandIT(nullptr));

    // The rows below hold only before initialisation, so a flag left behind by another test stops
    // this one here instead of causing puzzling failures later.
    ASSERT_EQ(0u, gQXSystemIT.initialised);
    // The buffer has the largest size the cases claim, 132484 bytes for 0.5, so no handler that
    // fills what the packet promises can run past its end.
    uint8_t data[132484] = {0};
    // Before initialisation 0.12 and 0.5 already succeed, and 0.12 still checks its size: 28 is
    // taken and 27 refused. Codes 1.5, 8.5 and 3.5 answer with the controller error, since no
    // controller is registered here. Code 3.5 thus answers differently from the test above, where
    // a controller exists and the refusal is for the command. Code 9.1 is an invalid command in
    // both.
    const struct {
        uint8_t type, cmd;
        uint32_t size, status;
    } cases[] = {{1, 0, 2464, QX_ERR_LIB_NOT_INITIALIZED},
                 {0, 9, 0, QX_ERR_LIB_NOT_INITIALIZED},
                 {0, 3, 260, QX_ERR_LIB_NOT_INITIALIZED},
                 {0, 12, 28, QX_SUCCESS},
                 {0, 12, 27, QX_ERR_INCORRECT_DATA_SIZE},
                 {0, 5, 132484, QX_SUCCESS},
                 {1, 5, 4616, QX_ERR_INVALID_CTRL},
                 {8, 5, 132, QX_ERR_INVALID_CTRL},
                 {9, 1, 0, QX_ERR_INVALID_CMD},
                 // The list is written whole: a smaller buffer is refused, not overrun.
                 {0, 0, 259, QX_ERR_INCORRECT_DATA_SIZE},
                 {3, 5, 0, QX_ERR_INVALID_CTRL}};
    for (const auto& c : cases) {
        QxLibCmdParam p;
        std::memset(&p, 0, sizeof(p));
        p.cmdType = c.type;
        p.cmd = c.cmd;
        p.ctrlId = kCtrl;
        p.dataSize = c.size;
        p.pData = address(data);
        EXPECT_EQ(static_cast<int>(c.status), ProcessLibCommandIT(&p)) << int(c.type) << "." << int(c.cmd);
    }
    QxLibCmdParam p;
    std::memset(&p, 0, sizeof(p));
    p.cmdType = 0;
    p.cmd = 12;
    p.dataSize = 28;
    p.pData = address(data);
    ASSERT_EQ(0, ProcessLibCommandIT(&p));
    // The answer is seven fields of 4 bytes padded with zeros. It is compared as memory because a
    // string comparison would end at the first zero, after "07.".
    EXPECT_EQ(0, std::memcmp(data,
                             "07.\0"
                             "17\0\0"
                             "03.\0"
                             "02\0\0"
                             "00.\0"
                             "00\0\0"
                             "00\0\0",
                             28));
}

TEST(ItSettings, TheParameterRecordChangesTheLogSettingsOrNothing) {
    ASSERT_TRUE(DebugInit());
    std::vector<uint8_t> record(kLibParamsSize, 0);
    // This field is not one of the log settings. Its mark shows in the comparison at the end that
    // the whole record is kept and given back, and not just the log fields.
    record[kParamMaxDrvrBufSize] = 0x42;
    QxLibCmdParam p = makeLibPacket(kSystem, QX_SET_LIB_PARAMS, 0, record.data(), kLibParamsSize);
    record[0] = 3;  // no such level
    EXPECT_EQ(QX_ERR_INVALID_PARAMETER, SetLibParams(&p));
    EXPECT_EQ(0, gQXDebugIT.level);
    record[0] = 2;
    // Byte 1 is the reverse of the append setting: 1 here leaves append at 0 once the record is
    // accepted. Until then append must stay 1.
    record[1] = 1;
    std::strcpy(reinterpret_cast<char*>(record.data() + kParamDebugDir), "/nonexistent/folder");
    // The level 2 in this record is valid, but the folder does not exist. Nothing may be taken
    // over in part, so the level stays 0 as well; the same record with /tmp is then accepted
    // whole.
    EXPECT_EQ(QX_ERR_INVALID_PARAMETER, SetLibParams(&p));
    EXPECT_EQ(0, gQXDebugIT.level);
    EXPECT_EQ(1, gQXDebugIT.append);
    std::strcpy(reinterpret_cast<char*>(record.data() + kParamDebugDir), "/tmp");
    ASSERT_EQ(QX_SUCCESS, SetLibParams(&p));
    EXPECT_EQ(2, gQXDebugIT.level);
    EXPECT_EQ(0, gQXDebugIT.append);
    EXPECT_STREQ("/tmp/quarrixdebugit.txt", gQXDebugIT.logPath);
    std::vector<uint8_t> back(kLibParamsSize, 0xEE);
    QxLibCmdParam get = makeLibPacket(kSystem, QX_GET_LIB_PARAMS, 0, back.data(), kLibParamsSize);
    ASSERT_EQ(QX_SUCCESS, GetLibParams(&get));
    EXPECT_EQ(record, back);
    get.dataSize = kLibParamsSize - 1;
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, GetLibParams(&get));
    DebugCleanUp();
}

TEST(ItSettings, TheIniFileSetsTheLibrarysSettings) {
    char templ[] = "/tmp/ravcli-itini-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    std::string dir = templ;
    char cwd[1024];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    // The file is written and read by its bare name, so the working directory must be the test's
    // own folder. The old one is kept in cwd to go back to.
    ASSERT_EQ(0, chdir(templ));
    // Level 7 leaves 0, as does a key with a space before it or a folder that does not exist. A
    // polling value of 5 is raised to 10, and an empty or unreadable one gives 300. A page count
    // of 200 is cut to 64. The device list ends at -1, so 0x10 and 0x20 count and 0x40 does not:
    // 2. The slash at the end of /tmp/ is not doubled in the log path.
    const struct {
        const char* text;
        uint8_t level;
        uint16_t polling;
        uint8_t manPages;
        uint32_t deviceIds;
        const char* logPath;  // null: not checked
    } cases[] = {
        {"DEBUGLEVEL=7\n", 0, 0, 11, 0, nullptr},
        {"DEBUGLEVEL=1\n", 1, 0, 11, 0, "/quarrixdebugit.txt"},
        {" DEBUGLEVEL=2\n", 0, 0, 11, 0, nullptr},
        {"# DEBUGLEVEL=2\nENCLOSUREPOLLING=5\n", 0, 10, 11, 0, nullptr},
        {"ENCLOSUREPOLLING=\n", 0, 300, 11, 0, nullptr},
        {"ENCLOSUREPOLLING=zz\nMAXMANPAGECOUNT=200\n", 0, 300, 64, 0, nullptr},
        {"DEVICEIDS=0x10 0x20 -1 0x40\n", 0, 0, 11, 2, nullptr},
        {"DEBUGLEVEL=2\nDEBUGDIR=/tmp/\n", 2, 0, 11, 0, "/tmp/quarrixdebugit.txt"},
        {"DEBUGLEVEL=2\nDEBUGDIR=/nonexistent/folder\n", 0, 0, 11, 0, nullptr},
    };
    for (const auto& c : cases) {
        std::ofstream("quarrixconfit.ini") << c.text;
        // The settings are global, so they are reset for each case; otherwise a value from the
        // case before could pass for one read from the file. The 11 is what the cases without a
        // page count expect to find unchanged.
        std::memset(gQXSystemIT.params, 0, sizeof(gQXSystemIT.params));
        gMaxManPage = 11;
        ASSERT_TRUE(DebugInit());
        CQXDebug_ReadIniFile();
        EXPECT_EQ(int(c.level), int(gQXDebugIT.level)) << c.text;
        EXPECT_EQ(c.polling, rd16(gQXSystemIT.params, kParamEnclosurePolling)) << c.text;
        EXPECT_EQ(int(c.manPages), int(gMaxManPage)) << c.text;
        EXPECT_EQ(c.deviceIds, rd32(gQXSystemIT.params, kParamDeviceIdCount)) << c.text;
        // The second character tells the two forms apart. "/quarrixdebugit.txt" has a q there and
        // gets the test folder put in front, while "/tmp/quarrixdebugit.txt" is compared as it
        // stands.
        if (c.logPath != nullptr) {
            // A path of the working directory's log, or a full one.
            std::string expected = c.logPath[1] == 'q' ? dir + c.logPath : std::string(c.logPath);
            EXPECT_EQ(expected, std::string(gQXDebugIT.logPath)) << c.text;
        }
    }
    // The file has to go first, because rmdir removes only an empty folder, and the process leaves
    // the folder before it is removed.
    std::remove("quarrixconfit.ini");
    DebugCleanUp();
    ASSERT_EQ(0, chdir(cwd));
    rmdir(templ);
}

// The whole text of a file; empty when there is none.
std::string textOf(const std::string& path) {
    std::ifstream f(path);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Counts the renames whose target name was taken: on ext4 such a rename first writes the renamed
// file out, which costs milliseconds where a rename onto a free name costs microseconds.
class RenameWatch : public FileIOLibStdC {
public:
    int rename(const char* from, const char* to) override {
        // The target is looked up before the rename, since afterwards the name is taken in any
        // case. lstat does not follow links, so a link that points nowhere also counts as a taken
        // name.
        struct stat st;
        ++renames;
        if (lstat(to, &st) == 0) ++ontoTaken;
        return FileIOLibStdC::rename(from, to);
    }
    int renames = 0;
    int ontoTaken = 0;
};

TEST(ItSettings, TheLevelZeroLogRotatesOntoAFreeNameAndKeepsOneGeneration) {
    char templ[] = "/tmp/ravcli-itlog-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    const std::string log = std::string(templ) + "/quarrixdebugit.txt";
    ASSERT_TRUE(DebugInit());
    ASSERT_EQ(QX_SUCCESS, SetDebugDir(templ));
    std::ofstream(log + ".1") << "an earlier run's generation\n";
    RenameWatch watch;
    // The library's file calls go through this one instance. The earlier one is put back before
    // watch goes out of scope, so no later call reaches a destroyed object.
    FileIO* previous = FileIO::setInstance(&watch);
    // About 100 bytes a line: past 500 bytes every sixth line or so rotates first.
    for (int i = 0; i < 20; ++i) QXLog(kLogError, "Probe: line %02d %s", i, std::string(40, 'x').c_str());
    FileIO::setInstance(previous);
    DebugCleanUp();

    // Twenty lines of about 100 bytes are some 2000 bytes. With a rotation past each 500 or so, at
    // least three fall into the loop.
    EXPECT_GE(watch.renames, 3);
    EXPECT_EQ(0, watch.ontoTaken);
    const std::string older = textOf(log + ".1"), current = textOf(log);
    // The log is moved away only after it has passed 500 bytes, so generation 1 is larger than
    // that. The current log can be over the limit by about one line at most, hence the 600.
    EXPECT_GT(older.size(), 500u);
    EXPECT_LE(current.size(), 600u);
    EXPECT_EQ(std::string::npos, older.find("earlier run"));
    EXPECT_NE(std::string::npos, current.find("Probe: line 19 "));
    // The current log starts with the line after generation 1's last.
    const size_t last = older.rfind("Probe: line ");
    ASSERT_NE(std::string::npos, last);
    const int next = std::atoi(older.c_str() + last + 12) + 1;
    char first[32];
    std::snprintf(first, sizeof(first), "Probe: line %02d ", next);
    // Both searches give the same place only when the first probe line of the current log is the
    // expected next one. That proves that no line was lost or written twice at the rotation.
    EXPECT_EQ(current.find("Probe: line "), current.find(first));
    EXPECT_NE(0, access((log + ".2").c_str(), F_OK));
    std::remove((log + ".1").c_str());
    std::remove(log.c_str());
    rmdir(templ);
}

TEST(ItSettings, ARotationSizeOfGibibytesNeverRotatesASmallLog) {
    char templ[] = "/tmp/ravcli-itlog-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    const std::string log = std::string(templ) + "/quarrixdebugit.txt";
    ASSERT_TRUE(DebugInit());
    ASSERT_EQ(QX_SUCCESS, SetDebugDir(templ));
    RenameWatch watch;
    FileIO* previous = FileIO::setInstance(&watch);
    // The sizes are in KiB and chosen for what their byte counts do in 32 bits. 2097152 KiB are
    // 2^31 bytes, one more than a signed word holds; 4194304 KiB are 2^32, which would wrap to 0;
    // the largest value would wrap to -1024. Computed that narrowly, the limit would be zero or
    // negative and a log of three lines would rotate.
    for (const int32_t kib : {2097152, 4194304, 2147483647}) {
        gQXDebugIT.rotateLogSize = kib;
        for (int i = 0; i < 3; ++i) QXLog(kLogError, "Probe: line %02d %s", i, std::string(40, 'x').c_str());
    }
    // The size is a global setting and is put back to 0, so that the huge limit does not reach
    // tests that run later.
    gQXDebugIT.rotateLogSize = 0;
    FileIO::setInstance(previous);
    DebugCleanUp();
    EXPECT_EQ(0, watch.renames);
    EXPECT_NE(0, access((log + ".1").c_str(), F_OK));
    std::remove(log.c_str());
    rmdir(templ);
}

// Refuses to rename one file, as the kernel refuses an append-only one.
class RenameRefused : public FileIOLibStdC {
public:
    int rename(const char* from, const char* to) override {
        // The comparison is between the texts of the two paths, since one side is a std::string.
        // Just the named source file is refused, so the moves of the other generations go through
        // to the real rename.
        if (refused == from) {
            errno = EPERM;
            return -1;
        }
        return FileIOLibStdC::rename(from, to);
    }
    std::string refused;
};

TEST(ItSettings, ALogThatCannotBeRenamedKeepsItsGenerationOne) {
    char templ[] = "/tmp/ravcli-itlog-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    const std::string log = std::string(templ) + "/quarrixdebugit.txt";
    std::ofstream(log) << "the current log\n";
    std::ofstream(log + ".1") << "an earlier run's generation\n";
    RenameRefused refusing;
    refusing.refused = log;
    FileIO* previous = FileIO::setInstance(&refusing);
    // Generation 1 has to leave its name before the log can take it. When the log's own rename is
    // then refused, generation 1 must be put back, or the older text would be lost with nothing in
    // its place. The answer is 2 here and 0 for a finished rotation.
    EXPECT_EQ(2, RotateLog(log.c_str(), 1));
    FileIO::setInstance(previous);
    EXPECT_EQ("an earlier run's generation\n", textOf(log + ".1"));
    EXPECT_EQ("the current log\n", textOf(log));
    EXPECT_NE(0, access((log + ".removing").c_str(), F_OK));
    // Renamed, the log takes generation 1's place and nothing is left aside.
    EXPECT_EQ(0, RotateLog(log.c_str(), 1));
    EXPECT_EQ("the current log\n", textOf(log + ".1"));
    EXPECT_NE(0, access(log.c_str(), F_OK));
    EXPECT_NE(0, access((log + ".removing").c_str(), F_OK));
    // The result of remove is ignored, so a file that does not exist does no harm here. The rmdir
    // is checked instead: it succeeds only when the rotation has left no other file in the folder.
    for (const char* suffix : {".1", ".lock"}) std::remove((log + suffix).c_str());
    EXPECT_EQ(0, rmdir(templ));
}

}  // namespace

namespace {

// The bytes of the fake IOC's one 28-byte IOC page 0: 0xA0 + i, but for its header's length in
// words at byte 1.
uint8_t pageByte(uint32_t i) { return i == 1 ? 28 / 4 : static_cast<uint8_t>(0xA0 + i); }

// An IOC holding that page; reads after the header can be failed, and writes are counted.
struct RecordIoc {
    int reads = 0;
    int writes = 0;
    bool failReads = false;
    std::vector<uint8_t> written;
    // The action in the frame's first byte picks the branch: 0 answers the header, 2 and 4 are
    // counted as writes, and the rest are reads. Reads use the address at offset 20 with its room
    // at 36; writes use the address at 24 with the size at 40.
    int operator()(uint32_t, uint8_t* record) {
        const uint8_t* f = record + 52;
        uint8_t* r = at(rd32(record, 16));
        uint8_t* in = at(rd32(record, 20));
        const uint8_t* out = at(rd32(record, 24));
        std::memset(r, 0, 24);
        r[20] = 1;
        r[21] = 28 / 4;
        r[23] = f[23];
        if (f[0] == 0) return 0;
        if (f[0] == 2 || f[0] == 4) {
            ++writes;
            // The bytes are copied during the call, because the buffer belongs to the library and
            // may be gone when the test looks at them.
            written.assign(out, out + rd32(record, 40));
            return 0;
        }
        ++reads;
        if (failReads) {
            // The header request has already been answered above, so a failure set here strikes
            // the read of the page itself. The function still returns 0: the request was carried,
            // and the refusal stands in the reply's status word.
            wr16(r, 14, 0x22);
            return 0;
        }
        for (uint32_t i = 0; i < 28 && i < rd32(record, 36); ++i) in[i] = pageByte(i);
        return 0;
    }
};

// Sends one record through the pass-through handler. The input block holds the record's real size
// and address, with address 0 for an empty record. blockSize is the size claimed for the block and
// not for the record, so a test can understate it without making the block itself smaller.
uint32_t dcmd(uint32_t opcode, std::vector<uint8_t>& record, uint32_t blockSize = 32) {
    QX_DCMD_INPUT_S input = {};
    input.dataLength = static_cast<uint32_t>(record.size());
    input.opcode = opcode;
    input.pData = record.empty() ? 0 : address(record.data());
    QxLibCmdParam packet = makeLibPacket(6, 3, kCtrl, &input, blockSize);
    return SendDCMDPassthru(&packet);
}

std::vector<uint8_t> pageRecord(uint8_t action, uint32_t room, uint8_t words) {
    // A page record is a 31-byte head with the page data behind it. The head has the action at
    // byte 0, the length in 4-byte words at byte 21 and the page type at byte 23; room is the
    // number of data bytes that follow.
    std::vector<uint8_t> record(31 + room, 0);
    record[0] = action;
    record[21] = words;
    record[23] = 1;
    return record;
}

}  // namespace

TEST_F(ItLibrary, TheDcmdFrontDoorChecksItsBlockAndKnowsOnlyItsOpcodes) {
    std::vector<uint8_t> record(76, 0xEE);
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, dcmd(0x07040000, record, 31));
    EXPECT_EQ(QX_ERR_INVALID_CMD, dcmd(0x01010000, record));
    // Manufacturing defaults: none, the buffer is cleared.
    EXPECT_EQ(QX_ERR_INVALID_CMD, dcmd(0x010E0201, record));
    // The command is refused, yet the buffer does not come back as it was: the 0xEE of all 76
    // bytes has been replaced by zeros.
    EXPECT_EQ(std::vector<uint8_t>(76, 0), record);
    // These 31 bytes are just the head of a page record with no room for data, and that is refused
    // as a wrong size.
    std::vector<uint8_t> small(31, 0);
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, dcmd(0x07040000, small));
    uint32_t count = 0;
    const DcmdRow* rows = dcmdTable(&count);
    // Each opcode must be greater than the one before it. The strict comparison rules out a
    // duplicate as well as a row in the wrong place, so a new row has to be put in by its number.
    for (uint32_t i = 1; i < count; ++i) EXPECT_LT(rows[i - 1].opcode, rows[i].opcode) << rows[i].name;
}

TEST_F(ItLibrary, APageRecordReceivesNoMoreThanItHasRoomFor) {
    RecordIoc ioc;
    fake.onIoctl = std::ref(ioc);
    // The copy is the smallest of length asked, page and room. Byte 21 goes in as words. Where a
    // length was asked it comes back as bytes, cut to the page but not to the room: 2 words give
    // 8, 20 words are 80 bytes and give 28, and 60 words also give 28 though 12 bytes are copied.
    // Where 0 was asked, it comes back as the 8 bytes of room in words, 2.
    const struct {
        const char* name;
        uint32_t room;
        uint8_t words;
        uint32_t copied;
        uint8_t length;
    } cases[] = {
        {"asked 2 words", 40, 2, 8, 8},
        {"asked more than the page", 40, 20, 28, 28},
        // A length of 0 takes the room; a record shorter than the page is cut to its room.
        {"no length, 8 bytes of room", 8, 0, 8, 2},
        {"a length beyond the room", 12, 60, 12, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> record = pageRecord(1, c.room, c.words);
        ASSERT_EQ(QX_SUCCESS, dcmd(0x07040000, record));
        // The whole room is checked and not just the copied part: bytes behind the copy must still
        // be 0, so a copy that runs too far shows as well as one that stops too early.
        for (uint32_t i = 0; i < c.room; ++i) EXPECT_EQ(i < c.copied ? pageByte(i) : 0, record[31 + i]) << i;
        EXPECT_EQ(c.length, record[21]);
    }
}

TEST_F(ItLibrary, APageRecordWriteChangesOnlyItsLengthAndNeverFollowsAFailedRead) {
    RecordIoc ioc;
    fake.onIoctl = std::ref(ioc);
    std::vector<uint8_t> record = pageRecord(2, 8, 2);
    std::memset(record.data() + 31, 0x11, 8);
    ASSERT_EQ(QX_SUCCESS, dcmd(0x07040000, record));
    ASSERT_EQ(1, ioc.writes);
    // The page in the IOC has 28 bytes but the record names 2 words. What reaches the IOC must be
    // the record's 8 bytes alone, without bytes of the page that was read before.
    EXPECT_EQ(std::vector<uint8_t>(8, 0x11), ioc.written);

    // From here on the page cannot be read. A write with action 4 must end with the read's error,
    // and the write count must stay at 1 from the action before.
    ioc.failReads = true;
    record = pageRecord(4, 8, 2);
    EXPECT_EQ(QX_IOC_STATUS_BASE | 0x22, dcmd(0x07040000, record));
    EXPECT_EQ(1, ioc.writes);
    // An unknown action does nothing.
    record = pageRecord(7, 8, 2);
    // The count is taken afresh because the failed write above has also tried a read. The reads
    // still fail at this point, so a success together with an unchanged count shows that the IOC's
    // page was not asked for.
    int before = ioc.reads;
    EXPECT_EQ(QX_SUCCESS, dcmd(0x07040000, record));
    EXPECT_EQ(before, ioc.reads);
}

// The shared core over a fake driver: the busy retry, the driver records, the upload loop, the
// page requests, the SES element offsets and the save image; the library log kept open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/FileIOLibStdC.h"
#include "base/UserFile.h"
#include "qxcore/QxBytes.h"
#include "qxcore/QxConnectors.h"
#include "qxcore/QxPages.h"
#include "qxcore/QxRotate.h"
#include "qxcore/QxSaveImage.h"
#include "qxcore/QxSes.h"
#include "qxcore/QxTransport.h"
#include "qxcore/QxUpload.h"

namespace {

using qxcore::rd16;
using qxcore::rd32;
using qxcore::wr16;
using qxcore::wr32;

// --- busy retry -------------------------------------------------------------------------------

struct RetryCase {
    const char* name;
    // The row with 1000 busy answers lies beyond the 181 attempts, so its last answer is never
    // reached.
    int busyAnswers;   // EAGAIN answers before the last one
    int lastRc;        // 0, or a failure
    int lastError;     // errno of a failed last answer
    bool recordFails;  // the first record cannot be made
    qxcore::DriverOutcome outcome;
    int attempts;
    // One fewer than the attempts in each row, because no wait follows the final answer.
    int sleeps;
};

TEST(QxRetry, StopsOnSuccessRefusalOrAfter181BusyAnswers) {
    const RetryCase cases[] = {
        {"at once", 0, 0, 0, false, qxcore::kDriverDone, 1, 0},
        {"busy three times", 3, 0, 0, false, qxcore::kDriverDone, 4, 3},
        {"refused", 0, -1, EIO, false, qxcore::kDriverRefused, 1, 0},
        {"busy then refused", 2, -1, EIO, false, qxcore::kDriverRefused, 3, 2},
        {"busy for ever", 1000, 0, 0, false, qxcore::kDriverBusy, 181, 180},
        {"no record", 0, 0, 0, true, qxcore::kDriverNotSent, 1, 0},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        int attempts = 0;
        std::vector<uint32_t> sleeps;
        // The two lambdas stand in for the driver and for the wait, so the longest row runs
        // through its 180 waits without spending any time.
        qxcore::DriverResult r = qxcore::RetryWhileBusy(
            [&]() {
                // Counted before the record is checked, so an attempt whose record cannot be made
                // still counts as one.
                ++attempts;
                // The rc here is 0, so the outcome has to come from the first member; judged by rc
                // alone this would pass for success.
                if (c.recordFails) return qxcore::DriverCall{false, 0, 0};
                // The count is already raised at this point: with 3 busy answers, calls 1 to 3
                // answer EAGAIN and call 4 gives the last answer.
                if (attempts <= c.busyAnswers) return qxcore::DriverCall{true, -1, EAGAIN};
                return qxcore::DriverCall{true, c.lastRc, c.lastError};
            },
            [&](uint32_t ms) { sleeps.push_back(ms); });
        EXPECT_EQ(c.outcome, r.outcome);
        EXPECT_EQ(c.attempts, attempts);
        ASSERT_EQ(static_cast<size_t>(c.sleeps), sleeps.size());
        // With 2000 ms each, a driver that stays busy is waited for 180 times, 360 seconds in all.
        for (uint32_t ms : sleeps) EXPECT_EQ(2000u, ms);
        // Giving up still hands on the -1 of the last busy answer, so a caller that looks only at
        // rc sees a failure.
        if (c.outcome == qxcore::kDriverBusy) {
            EXPECT_EQ(-1, r.rc);
        }
        if (c.outcome == qxcore::kDriverRefused) {
            EXPECT_EQ(EIO, r.error);
        }
    }
}

// --- changes of the program's command --------------------------------------------------------

// A frame of `function` with byte 0 (the action or tool) and byte `at` set, 64 bytes long.
std::vector<uint8_t> frameOf(uint8_t function, uint8_t first = 0, size_t at = 0, uint8_t value = 0) {
    // 64 bytes make byte 63, which the SCSI rows set, the last byte of the frame.
    std::vector<uint8_t> f(64, 0);
    f[3] = function;
    f[0] = first;
    // Position 0 means that no second byte is wanted, since byte 0 is already taken by the action.
    if (at != 0) f[at] = value;
    return f;
}

// The request keeps a pointer into the vector, so the frame must outlive it. The non-const
// reference also stops a temporary from being passed.
qxcore::MpiRequest requestOf(std::vector<uint8_t>& frame) {
    return qxcore::MpiExchange(0, frame.data(), static_cast<uint32_t>(frame.size()), nullptr, 0);
}

TEST(QxChanges, TheFirmwaresWriteRequests) {
    // Byte 3 alone does not settle every row. Function 0x04 is told apart by its action in byte 0,
    // 0x18 by byte 4, 0x17 by byte 0 and then byte 21, and 0x00 by byte 63. For example, 0x17 with
    // action 3 is a read when byte 21 is 1 and a change when it is 2.
    const struct {
        const char* name;
        std::vector<uint8_t> frame;
        bool change;
    } cases[] = {
        {"page header", frameOf(0x04, 0), false},
        {"page read NVRAM", frameOf(0x04, 6), false},
        {"page write current", frameOf(0x04, 2), true},
        {"page write NVRAM", frameOf(0x04, 4), true},
        {"firmware download", frameOf(0x09), true},
        {"firmware upload", frameOf(0x12), false},
        {"RAID action: a disk's indicator", frameOf(0x15, 0x01), false},
        {"RAID action: compatibility", frameOf(0x15, 0x23), false},
        {"RAID action: create volume", frameOf(0x15, 0x02), true},
        {"enclosure processor read", frameOf(0x18, 0, 4, 1), false},
        {"enclosure processor write", frameOf(0x18, 0, 4, 0), true},
        {"two-wire read", frameOf(0x17, 3, 21, 1), false},
        {"two-wire write", frameOf(0x17, 3, 21, 2), true},
        {"flash clean", frameOf(0x17, 0), true},
        {"IO unit control", frameOf(0x1B, 6), true},
        {"SCSI data in", frameOf(0x00, 0, 63, 0x02), false},
        {"SCSI data out", frameOf(0x00, 0, 63, 0x01), true},
        {"IOC facts", frameOf(0x03), false},
    };
    // Each row is copied because the table is const and requestOf needs a frame it may point into
    // as writable.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        qxcore::MpiRequest r = requestOf(c.frame);
        EXPECT_EQ(c.change, qxcore::IsChangeRequest(&r));
    }
}

// The gate is state inside qxcore, not an argument of the send. Each row sets it, may send a first
// write, may let a read run out of retries, and then looks at what becomes of one more write.
TEST(QxChanges, NoneGoesOutAfterARequestTheDriverStayedBusyForBeforeTheFirst) {
    std::vector<uint8_t> read = frameOf(0x04, 1), write = frameOf(0x04, 4);
    qxcore::MpiRequest readRequest = requestOf(read), writeRequest = requestOf(write);
    const struct {
        const char* name;
        bool watching, barred, writeFirst;
        bool lastWriteSent;
    } cases[] = {
        {"a busy read before the first change", true, false, false, false},
        {"the program found the controller busy", true, true, false, false},
        {"a busy read after a change", true, false, true, true},
        {"no command watched", false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the gate afresh, so nothing a previous row sent or found busy carries over.
        qxcore::GateChanges(c.watching, c.barred, false);
        int sent = 0;
        const auto send = [&](const qxcore::MpiRequest& r, bool busy) {
            // A busy send answers EAGAIN on every attempt until the retries run out; the empty
            // second callback makes the waits take no time.
            return qxcore::SendMgmtMpi(
                0, &r,
                [&](uint8_t*) {
                    ++sent;
                    // Set on success too: a call that returns 0 counts as done whatever errno
                    // holds.
                    errno = EAGAIN;
                    return busy ? -1 : 0;
                },
                [](uint32_t) {});
        };
        // Once a change has gone out, a later busy read no longer bars the following ones, so this
        // write decides the third row.
        if (c.writeFirst) {
            EXPECT_EQ(qxcore::kDriverDone, send(writeRequest, false).outcome);
        }
        // In the barred row the bar comes from GateChanges itself, so no busy read is needed to
        // bring it about.
        if (!c.barred) {
            EXPECT_EQ(qxcore::kDriverBusy, send(readRequest, true).outcome);
        }
        // Taken after the busy read, whose many attempts raise the counter too. A difference from
        // here on can only come from the last write.
        const int before = sent;
        const uint32_t changes = qxcore::ChangesSentCount();
        const qxcore::DriverResult last = send(writeRequest, false);
        EXPECT_EQ(c.lastWriteSent, sent != before);
        // A write held back by the gate reports the same outcome as a busy driver, although its
        // send callback was not run.
        EXPECT_EQ(c.lastWriteSent ? qxcore::kDriverDone : qxcore::kDriverBusy, last.outcome);
        // Only a write that reached the driver raises the count; one held back leaves it alone.
        EXPECT_EQ(changes + (c.lastWriteSent ? 1 : 0), qxcore::ChangesSentCount());
    }
    // The gate outlives this test, so it is opened again for the tests that run later in the same
    // process.
    qxcore::GateChanges(false, false, false);
}

// --- driver records ---------------------------------------------------------------------------

TEST(QxRecords, MpiHeaderRaisesShortTimeoutsAndCountsFrameWords) {
    uint8_t frame[44] = {0}, reply[64] = {0}, in[16] = {0}, sense[32] = {0};
    const struct {
        // Values under 180 are raised to 180, zero included, and larger ones pass unchanged: 179
        // goes out as 180 and 600 as 600.
        uint32_t timeout;
        uint32_t sent;
    } timeouts[] = {{0, 180}, {10, 180}, {179, 180}, {180, 180}, {600, 600}};
    for (const auto& t : timeouts) {
        qxcore::MpiRequest io = qxcore::MpiExchange(3, frame, sizeof(frame), reply, sizeof(reply));
        io.pDataRead = in;
        io.dataReadSize = sizeof(in);
        io.pSenseData = sense;
        io.senseDataSize = sizeof(sense);
        io.timeout = t.timeout;
        uint8_t record[56];
        // Filled with a non-zero byte so that the words expected to be 0 must have been written as
        // 0, not merely left alone.
        std::memset(record, 0xEE, sizeof(record));
        qxcore::FillMgmtMpiRecord(record, 0x77, &io);
        EXPECT_EQ(0x77u, rd32(record, 0));
        EXPECT_EQ(0u, rd32(record, 4));
        EXPECT_EQ(0u, rd32(record, 8));
        EXPECT_EQ(t.sent, rd32(record, 12));
        // The record's address words are 32 bits wide, so the expected value is the pointer cut to
        // its low 32 bits. The same cast serves the read, sense and frame addresses.
        EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(reply)), rd32(record, 16));
        EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in)), rd32(record, 20));
        // The request has no outgoing data, so the word here and the one at 40 are expected to be
        // zero.
        EXPECT_EQ(0u, rd32(record, 24));
        EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sense)), rd32(record, 28));
        EXPECT_EQ(64u, rd32(record, 32));
        EXPECT_EQ(16u, rd32(record, 36));
        EXPECT_EQ(0u, rd32(record, 40));
        EXPECT_EQ(32u, rd32(record, 44));
        EXPECT_EQ(11u, rd32(record, 48));  // 44-byte frame
        EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame)), rd32(record, 52));
    }
    // The control device's record carries the frame itself at byte 52.
    for (size_t i = 0; i < sizeof(frame); ++i) frame[i] = static_cast<uint8_t>(0xA0 + i);
    qxcore::MpiRequest io = qxcore::MpiExchange(3, frame, sizeof(frame), reply, sizeof(reply));
    qxcore::HeapBytes record = qxcore::NewControlMpiRecord(0x42, &io);
    // Asserted rather than expected, because the checks below read through the pointer.
    ASSERT_TRUE(record);
    EXPECT_EQ(0x42u, rd32(record.get(), 0));
    // No timeout was set on this request, and the record still carries the minimum of 180.
    EXPECT_EQ(180u, rd32(record.get(), 12));
    EXPECT_EQ(11u, rd32(record.get(), 48));
    EXPECT_EQ(0, std::memcmp(record.get() + 52, frame, sizeof(frame)));
    // The record is 99 bytes long and the frame ends at byte 95, so byte 96 is the first of three
    // bytes behind it.
    EXPECT_EQ(0, record.get()[52 + sizeof(frame)]);  // zeroed to the end of its 55 + 44 bytes

    uint8_t control[12];
    // The length word counts the 12-byte header along with the payload: 12 + 80 = 92.
    qxcore::FillControlHeader(control, 5, 80);
    EXPECT_EQ(5u, rd32(control, 0));
    EXPECT_EQ(0u, rd32(control, 4));
    EXPECT_EQ(92u, rd32(control, 8));
}

TEST(QxRecords, ControlCallCopiesThePayloadBackOnlyAfterSuccess) {
    for (int rc : {0, -1}) {
        SCOPED_TRACE(rc);
        uint8_t payload[20];
        std::memset(payload, 0x11, sizeof(payload));
        std::vector<uint8_t> seen;
        // The lambda plays the driver. It receives the record that ControlCall built, the 12-byte
        // header with a copy of the payload behind it.
        qxcore::DriverCall call = qxcore::ControlCall(9, payload, sizeof(payload), [&](uint8_t* record) {
            // Copied before the next line overwrites the payload part, so seen holds what was
            // sent: 12 + 20 = 32 bytes.
            seen.assign(record, record + 12 + sizeof(payload));
            // Done for the failing call as well. The record then holds new bytes after a failure,
            // and the caller's payload must still show 0x11.
            std::memset(record + 12, 0x22, sizeof(payload));
            errno = rc == 0 ? 0 : ENODEV;
            return rc;
        });
        // True for the refused call too: it tells that the record was made and handed over, not
        // that the call succeeded.
        EXPECT_TRUE(call.sent);
        EXPECT_EQ(rc, call.rc);
        ASSERT_EQ(32u, seen.size());
        EXPECT_EQ(9u, rd32(seen.data(), 0));
        EXPECT_EQ(32u, rd32(seen.data(), 8));
        EXPECT_EQ(0x11, seen[12]);
        EXPECT_EQ(rc == 0 ? 0x22 : 0x11, payload[0]);
        // The last byte is checked as well as the first, so a copy that stopped short would show.
        EXPECT_EQ(rc == 0 ? 0x22 : 0x11, payload[19]);
        if (rc != 0) {
            EXPECT_EQ(ENODEV, call.error);
        }
    }
}

// --- a fake adapter for the message requests ---------------------------------------------------

// Uploads answer from `image`; configuration requests from `page`; every frame is kept.
struct FakeAdapter {
    std::vector<uint8_t> image;
    // The default is an offset no test asks for, which means that nothing is refused.
    uint32_t refuseAt = 0xFFFFFFFF;  // an upload at this offset answers IOC status 6
    uint32_t sendStatus = 0;         // non-zero: the transport fails with it
    // Its size gives the length in a reply unless answered is set. It must hold at least as many
    // bytes as a read asks for, since the fake copies that many.
    std::vector<uint8_t> page;       // the page a read answers
    bool extended = false;
    uint16_t iocStatus = 0;  // of configuration replies
    uint32_t logInfo = 0;
    uint32_t answered = 0;  // non-zero: the bytes a reply's page header gives, whatever the page holds
    std::vector<std::vector<uint8_t>> frames;
    // Gets one entry per call, as frames does, so the same index names the same request in both.
    std::vector<uint32_t> dataIn;
    std::vector<uint8_t> written;
};
// fakeSend is a plain function with no argument for its adapter, so it finds the adapter here. The
// pointer is set only while a QxFake test runs; calling fakeSend outside one would go through
// null.
FakeAdapter* gFake = nullptr;

// Failures come on two levels. A non-zero return is the transport's own failure and leaves the
// reply untouched; a refusal by the adapter returns 0 and puts its IOC status at byte 14 of the
// reply.
uint32_t fakeSend(qxcore::MpiRequest* io) {
    FakeAdapter& f = *gFake;
    const uint8_t* frame = static_cast<const uint8_t*>(io->pMessageFrame);
    // The bytes are copied because the frame belongs to the caller, who may change it for the next
    // request.
    f.frames.emplace_back(frame, frame + io->messageFrameSize);
    f.dataIn.push_back(io->dataReadSize);
    // Comes after the frame was kept, so attempts that fail in transport can still be counted
    // through frames.
    if (f.sendStatus != 0) return f.sendStatus;
    uint8_t* reply = static_cast<uint8_t*>(io->pReplyFrame);
    if (frame[3] == 0x12) {
        // Nothing checks this range against the image, so a test must keep offset plus size within
        // the image it set up.
        uint32_t offset = rd32(frame, 24), size = rd32(frame, 28);
        if (offset == f.refuseAt) {
            wr16(reply, 14, 0x8006);  // log-info flag above the status
        } else if (size != 0) {
            std::memcpy(io->pDataRead, f.image.data() + offset, size);
        }
        // Written for a refused upload too; that is how a caller whose buffer is too small still
        // learns the image's size.
        wr32(reply, 20, static_cast<uint32_t>(f.image.size()));
        return 0;
    }
    wr16(reply, 14, f.iocStatus);
    wr32(reply, 16, f.logInfo);
    // Bytes 20 to 23 are the page header, echoed from the request. The length in byte 21 is then
    // replaced, so this copy has to come first.
    std::memcpy(reply + 20, frame + 20, 4);
    // Page lengths travel in 4-byte words. With answered at 56 a 60-byte page claims 14 words
    // instead of 15.
    const uint32_t words = static_cast<uint32_t>((f.answered != 0 ? f.answered : f.page.size()) / 4);
    // One byte holds at most 255 words, so the 300 words of a 1200-byte page do not fit here; for
    // extended pages the 16-bit length at byte 4 counts.
    reply[21] = static_cast<uint8_t>(words);
    if (f.extended) {
        reply[23] = qxcore::kPageTypeExtended;
        wr16(reply, 4, static_cast<uint16_t>(words));
    }
    // Copied even when the status says refused or the length is short, so the tests can show that
    // ReadPageData itself keeps such bytes from its caller.
    if (io->pDataRead != nullptr) std::memcpy(io->pDataRead, f.page.data(), io->dataReadSize);
    if (io->pDataWrite != nullptr) {
        const uint8_t* data = static_cast<const uint8_t*>(io->pDataWrite);
        f.written.assign(data, data + io->dataWriteSize);
    }
    return 0;
}

// The upload log is made of plain function pointers, so the functions and the list they fill are
// static. The list is therefore shared by all tests, and SetUp empties it.
struct UploadLines {
    static std::vector<std::string> lines;
    static void chunk(uint32_t size) { lines.push_back("chunk " + std::to_string(size)); }
    static void sendFailed(uint32_t rval) { lines.push_back("send " + std::to_string(rval)); }
    static void refused(uint32_t masked, uint32_t stored) {
        lines.push_back("refused " + std::to_string(masked) + " " + std::to_string(stored));
    }
};
std::vector<std::string> UploadLines::lines;
// Filled by position. The first two functions have the same signature, so swapping them would
// still compile and mix up the lines.
const qxcore::UploadLog kLog = {UploadLines::chunk, UploadLines::sendFailed, UploadLines::refused};

// Googletest builds a new fixture for each test, so the fake starts from its defaults; only the
// pointer and the list of lines outlive a test and need resetting.
class QxFake : public ::testing::Test {
protected:
    void SetUp() override {
        gFake = &fake;
        UploadLines::lines.clear();
    }
    // The fake is destroyed with the fixture, so the pointer must not go on naming it.
    void TearDown() override { gFake = nullptr; }
    FakeAdapter fake;
};

// --- upload -----------------------------------------------------------------------------------

TEST_F(QxFake, UploadReadsTheImageInChunksFromTheOffset) {
    fake.image.resize(40000);
    // The pattern repeats every 256 bytes and 16384 is a multiple of that. A chunk taken from the
    // wrong multiple would look right, which is why the offsets in the frames are checked as well.
    for (size_t i = 0; i < fake.image.size(); ++i) fake.image[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> got(39000, 0);
    uint32_t actual = 0;
    // Asks for 39000 bytes from offset 1000 in chunks of 16384: two full chunks leave 39000 -
    // 32768 = 6232 for the third, which ends exactly at the image's end.
    EXPECT_EQ(0u, qxcore::UploadChunks(fakeSend, kLog, 1, 10, got.data(), 39000, 1000, 16384, &actual));
    // The whole image's size as the adapter gave it, not the 39000 bytes copied.
    EXPECT_EQ(40000u, actual);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), fake.image.begin() + 1000));
    ASSERT_EQ(3u, fake.frames.size());
    const uint32_t offsets[] = {1000, 17384, 33768}, sizes[] = {16384, 16384, 6232};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(10, fake.frames[i][0]);
        EXPECT_EQ(0x12, fake.frames[i][3]);
        EXPECT_EQ(offsets[i], rd32(fake.frames[i].data(), 24));
        EXPECT_EQ(sizes[i], rd32(fake.frames[i].data(), 28));
    }
    EXPECT_EQ((std::vector<std::string>{"chunk 16384", "chunk 16384", "chunk 6232"}), UploadLines::lines);
}

TEST_F(QxFake, UploadOfNothingAsksOnlyTheSize) {
    fake.image.resize(5000);
    uint32_t actual = 0;
    // With a size of 0 one request still goes out, and its reply carries the image's size. No
    // bytes move, so the destination may be null.
    EXPECT_EQ(0u, qxcore::UploadChunks(fakeSend, kLog, 1, 2, nullptr, 0, 0, 65536, &actual));
    EXPECT_EQ(5000u, actual);
    ASSERT_EQ(1u, fake.frames.size());
    EXPECT_EQ(0u, fake.dataIn[0]);
}

TEST_F(QxFake, UploadRefusalsStopTheLoopAndTransportFailuresAreAskedOnceMore) {
    fake.image.resize(40000);
    std::vector<uint8_t> got(40000, 0);
    uint32_t actual = 0;
    // Refused while the image is larger than the request: too small, with the image's size.
    fake.refuseAt = 0;
    // The request covers 100 bytes of a 40000-byte image, so the refusal is reported as a size
    // problem instead of by its IOC status.
    EXPECT_EQ(qxcore::kUploadTooSmall, qxcore::UploadChunks(fakeSend, kLog, 1, 1, got.data(), 100, 0, 16384, &actual));
    EXPECT_EQ(40000u, actual);
    // Refused for an image that fits: the IOC status, the loop stopped at the refused chunk.
    fake.frames.clear();
    fake.refuseAt = 16384;
    // The reply holds 0x8006; the log-info flag is dropped and 0x4000 added, giving 0x4006. The
    // chunk at 0 succeeds and the one at 16384 is refused, hence two frames and no third.
    EXPECT_EQ(0x4006u, qxcore::UploadChunks(fakeSend, kLog, 1, 1, got.data(), 40000, 0, 16384, nullptr));
    EXPECT_EQ(2u, fake.frames.size());
    // The transport's own failure is asked once more, then answered as it stands.
    fake.frames.clear();
    fake.sendStatus = 0x8017;
    // A transport failure keeps its own value, without the 0x4000 that marks a refusal. The two
    // frames are the first attempt and its single repeat.
    EXPECT_EQ(0x8017u, qxcore::UploadChunks(fakeSend, kLog, 1, 1, got.data(), 40000, 0, 16384, nullptr));
    EXPECT_EQ(2u, fake.frames.size());
    // Only the last line is compared, because the list still holds the lines of the two uploads
    // before.
    EXPECT_EQ("send " + std::to_string(0x8017), UploadLines::lines.back());
}

// --- configuration pages ----------------------------------------------------------------------

uint8_t* request(uint8_t type, uint8_t extType, uint8_t number, uint32_t address, uint8_t* r28) {
    // Filled with a non-zero byte first, so a byte the template failed to set would show up in the
    // frames compared below. The buffer must hold kConfigFrameSize bytes.
    std::memset(r28, 0xEE, qxcore::kConfigFrameSize);
    qxcore::PreparePageTemplate(r28, type, extType, number, address);
    // Returned so that the call can stand inside another call's arguments, while the caller keeps
    // the buffer and can look at it or use it again.
    return r28;
}

TEST_F(QxFake, PageHeaderGivesThePlainOrExtendedLength) {
    uint8_t r[28];
    fake.page.assign(44, 0);
    uint32_t length = 0;
    qxcore::PageResult res = qxcore::RequestPageHeader(fakeSend, 1, request(8, 0, 0, 0x10000005, r), &length);
    EXPECT_EQ(qxcore::kPageDone, res.step);
    EXPECT_EQ(44u, length);
    // The reply's length is written back into the template: 44 / 4 = 11 words.
    EXPECT_EQ(11, r[21]);
    ASSERT_EQ(1u, fake.frames.size());
    // The address 0x10000005 stands low byte first in bytes 24 to 27, the type 8 in byte 23. Byte
    // 21 is still 0, because the fake kept the frame before the length came back.
    const uint8_t header[28] = {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 5, 0, 0, 0x10};
    EXPECT_EQ(std::vector<uint8_t>(header, header + 28), fake.frames[0]);  // action 0: the header

    fake.frames.clear();
    fake.page.assign(1200, 0);
    fake.extended = true;
    // Type 15 marks an extended page; its real type, 0x12, is passed apart, and its length is read
    // as a 16-bit word count: 1200 / 4 = 300.
    res = qxcore::RequestPageHeader(fakeSend, 1, request(15, 0x12, 0, 0, r), &length);
    EXPECT_EQ(qxcore::kPageDone, res.step);
    EXPECT_EQ(1200u, length);
    EXPECT_EQ(300, rd16(r, 4));

    fake.iocStatus = 0x8022;
    fake.logInfo = 0x123F0001;
    res = qxcore::RequestPageHeader(fakeSend, 1, request(15, 0x12, 0, 0, r), &length);
    EXPECT_EQ(qxcore::kPageRefused, res.step);
    // One status comes out in two forms: 0x8022 without its top flag is 0x22, and with 0x4000
    // added it is the 0x4022 returned.
    EXPECT_EQ(0x22u, res.masked);
    EXPECT_EQ(0x4022u, res.rval);
    // Only the low 20 bits are kept: 0x123F0001 becomes 0xF0001.
    EXPECT_EQ(0xF0001u, res.logInfo);
}

TEST_F(QxFake, PageReadEnlargesAShortBufferAndKeepsItOnFailure) {
    uint8_t r[28];
    fake.page.resize(60);
    // Counting from 1 leaves no byte zero, so copied bytes cannot be mistaken for a cleared
    // buffer.
    for (size_t i = 0; i < fake.page.size(); ++i) fake.page[i] = static_cast<uint8_t>(i + 1);
    // Must come from the C heap: ReadPageData may put a larger buffer in its place, and the test
    // releases whichever it ends up with by free.
    uint8_t* data = static_cast<uint8_t*>(std::calloc(1, 8));
    // The buffer is passed by address with its size of 8; as the page needs 60 bytes, the pointer
    // may be a different one after the call.
    qxcore::PageResult res = qxcore::ReadPageData(fakeSend, 1, request(1, 0, 6, 0, r), 1, true, 60, &data, 8);
    EXPECT_EQ(qxcore::kPageDone, res.step);
    EXPECT_EQ(0, std::memcmp(data, fake.page.data(), 60));
    EXPECT_EQ(60u, fake.dataIn[0]);
    EXPECT_EQ(1, fake.frames[0][0]);

    uint8_t* before = data;
    // Cleared so that bytes copied from the refused read would be seen.
    std::memset(data, 0, 60);
    fake.iocStatus = 0x22;
    res = qxcore::ReadPageData(fakeSend, 1, r, 1, true, 60, &data, 60);
    EXPECT_EQ(qxcore::kPageRefused, res.step);
    // A failed read neither releases nor exchanges the caller's buffer.
    EXPECT_EQ(before, data);
    EXPECT_EQ(0, data[0]);  // nothing copied from a refused read
    std::free(data);
}

TEST_F(QxFake, APageAnsweredShorterThanAskedIsRefusedAndNothingCopied) {
    const struct {
        bool extended;
        // The bytes the reply claims, against the 60 asked for: 56 is one word short, 60 is just
        // enough, and 64 is more than needed and accepted.
        uint32_t answered;
        qxcore::PageStep step;
    } cases[] = {{false, 56, qxcore::kPageShort},
                 {false, 4, qxcore::kPageShort},
                 {false, 60, qxcore::kPageDone},
                 {true, 56, qxcore::kPageShort},
                 {true, 64, qxcore::kPageDone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answered);
        uint8_t r[28];
        fake.page.assign(60, 0x5A);
        fake.extended = c.extended;
        fake.answered = c.answered;
        uint8_t* data = static_cast<uint8_t*>(std::calloc(1, 60));
        qxcore::PageResult res = qxcore::ReadPageData(
            fakeSend, 1, request(c.extended ? 15 : 9, c.extended ? 0x12 : 0, 0, 0, r), 1, true, 60, &data, 60);
        EXPECT_EQ(c.step, res.step);
        // A short page gets a code of its own, although the adapter's status in that reply is 0.
        EXPECT_EQ(c.step == qxcore::kPageDone ? 0u : 0x4045u, res.rval);
        // The fake has delivered 0x5A in each row, so a 0 here shows that the length was judged
        // before anything was copied out.
        EXPECT_EQ(c.step == qxcore::kPageDone ? 0x5A : 0, data[0]);
        std::free(data);
    }
}

TEST_F(QxFake, PageWriteSendsTheCallersBytes) {
    uint8_t r[28];
    // Gives the reply a length of 3 words, equal to the 12 bytes written.
    fake.page.resize(12);
    const uint8_t page[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    qxcore::PageResult res = qxcore::WritePageData(fakeSend, 1, request(9, 0, 3, 0, r), 4, page, sizeof(page));
    EXPECT_EQ(qxcore::kPageDone, res.step);
    EXPECT_EQ(std::vector<uint8_t>(page, page + 12), fake.written);
    EXPECT_EQ(4, fake.frames[0][0]);
    fake.sendStatus = 0x8017;
    EXPECT_EQ(0x8017u, qxcore::WritePageData(fakeSend, 1, r, 4, page, sizeof(page)).rval);
}

TEST(QxPageCache, SlotsStopAtTheTableAndTheLogPageIsNeverCached) {
    uint8_t r[28];
    uint32_t type = 0, number = 0;
    // The last argument bounds the type and the page number has a bound of its own: 15 is the last
    // number with a slot, and 16 has none.
    EXPECT_TRUE(qxcore::PageLengthSlot(request(9, 0, 15, 0, r), 24, &type, &number));
    EXPECT_EQ(9u, type);
    EXPECT_EQ(15u, number);
    EXPECT_FALSE(qxcore::PageLengthSlot(request(9, 0, 16, 0, r), 24, &type, &number));
    // An extended page is filed under its extended type, not under 15. So 0x16 (22) fits a table
    // of 24 types, while 0x18 (24) needs the larger one of 31.
    EXPECT_TRUE(qxcore::PageLengthSlot(request(15, 0x16, 0, 0, r), 24, &type, &number));
    EXPECT_EQ(0x16u, type);
    EXPECT_FALSE(qxcore::PageLengthSlot(request(15, 0x18, 0, 0, r), 24, &type, &number));
    EXPECT_TRUE(qxcore::PageLengthSlot(request(15, 0x18, 0, 0, r), 31, &type, &number));
    EXPECT_TRUE(qxcore::IsLogPage0(request(15, 0x14, 0, 0, r)));
    EXPECT_FALSE(qxcore::IsLogPage0(request(15, 0x14, 1, 0, r)));
    // 0x14 as a plain type is another page: the log page needs type 15 with the extended type
    // 0x14, and number 0.
    EXPECT_FALSE(qxcore::IsLogPage0(request(0x14, 0, 0, 0, r)));
    qxcore::SetRequestPageLength(request(15, 0x12, 0, 0, r), 1200);
    // The length goes in as words, at a place that depends on the kind of page: 1200 bytes as 300
    // in the 16-bit field at 4, and 60 bytes as 15 in byte 21.
    EXPECT_EQ(300, rd16(r, 4));
    qxcore::SetRequestPageLength(request(1, 0, 6, 0, r), 60);
    EXPECT_EQ(15, r[21]);
}

// --- SES configuration record -----------------------------------------------------------------

// A record with the given (type, possible elements) headers behind a 36-byte enclosure descriptor.
std::vector<uint8_t> sesRecord(const std::vector<std::pair<uint8_t, uint8_t>>& headers) {
    std::vector<uint8_t> record(qxcore::kSesRecordSize, 0);
    uint8_t* page = record.data() + qxcore::kSesRecordHeader;
    page[0] = 1;
    page[10] = static_cast<uint8_t>(headers.size());
    // The descriptor's length must be in place before SesFirstTypeHeader is called below, which
    // works out the first header's position from it.
    page[11] = 36;
    uint8_t* h = record.data() + qxcore::SesFirstTypeHeader(record.data());
    for (const auto& t : headers) {
        h[0] = t.first;
        h[1] = t.second;
        // Each header takes 4 bytes, of which only the type and the number of possible elements
        // are filled.
        h += 4;
    }
    return record;
}

TEST(QxSes, ElementOffsetsFollowTheTypeHeaders) {
    std::vector<uint8_t> record = sesRecord({{2, 4}, {3, 3}, {23, 12}});
    // 16 bytes of record header, 12 of page and descriptor head and the 36-byte descriptor: 64.
    EXPECT_EQ(64u, qxcore::SesFirstTypeHeader(record.data()));
    const struct {
        uint8_t type;
        uint32_t index;
        // Counted in 4-byte slots. Each type has one slot ahead of its elements, and 3 slots come
        // before element 0 of the first type, giving 12. For type 3, index 2: one earlier type,
        // its 4 elements, 2 and 3 make 10 slots, or 40. As 12 is the smallest real offset, 0 can
        // stand for absent.
        uint32_t offset;
    } cases[] = {
        {2, 0, 12},                          // first header, element 0
        {3, 2, 4 * (1 + 4 + 2 + 3)},         // 40
        {23, 11, 4 * (2 + 4 + 3 + 11 + 3)},  // the last slot
        {4, 0, 0},                           // absent
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.offset, qxcore::SesElementOffset(record.data(), 3, c.type, c.index)) << int(c.type);
    // Only the headers counted are walked.
    EXPECT_EQ(0u, qxcore::SesElementOffset(record.data(), 2, 23, 0));
}

TEST(QxSes, TypeHeaderCountStaysInsideTheRecord) {
    std::vector<uint8_t> record = sesRecord({});
    record[qxcore::kSesRecordHeader + 11] = 255;  // the longest enclosure descriptor
    // 283 bytes lie ahead of the first header in this case; the division drops a header that would
    // fit only in part.
    const uint32_t room = (qxcore::kSesRecordSize - (16 + 12 + 255)) / 4;
    EXPECT_EQ(room, qxcore::SesTypeHeaderCount(record.data(), 1000));
    // A count of 255, the most one byte can give, still fits behind the longest descriptor and is
    // not cut.
    EXPECT_EQ(255u, qxcore::SesTypeHeaderCount(record.data(), 255));
}

// --- save image and file ----------------------------------------------------------------------

TEST(QxSaveImage, SectionLayoutAndFileName) {
    uint8_t out[64];
    // Blanks around the section make a byte written past its end visible at position 36.
    std::memset(out, ' ', sizeof(out));
    const uint8_t page[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    // 8 bytes of tag, two numbers of 8 digits, 4 page bytes and 8 of end tag: 36.
    EXPECT_EQ(36u, qxcore::PutSaveSection(out, 7, page, 4));
    EXPECT_EQ(0, std::memcmp(out, "<$#PS#$>0000000700000004", 24));
    EXPECT_EQ(0, std::memcmp(out + 24, page, 4));
    EXPECT_EQ(0, std::memcmp(out + 28, "<$#PE#$>", 8));
    EXPECT_EQ(' ', out[36]);
    EXPECT_EQ(1, qxcore::MatchSaveTag(out + 28, qxcore::kSavePageEndTag));
    EXPECT_EQ(0, qxcore::MatchSaveTag(out, qxcore::kSaveStartTag));

    uint8_t page5[32] = {0};
    wr32(page5, 16, 0xF2345678);  // top nibble of the low word dropped
    wr32(page5, 20, 0x500605B0);
    // Room for 16 digits, the 4 characters of the ending and the terminator, 21 in all.
    char name[24];
    // The word at 20 gives the first 8 digits and the word at 16 the last 8, zero-padded, so the
    // dropped nibble shows as a 0.
    qxcore::SaveFileName(page5, name, sizeof(name));
    EXPECT_STREQ("500605b002345678.dat", name);
}

TEST(QxSaveImage, TheSaveFileIsWrittenWholeOverAnOldOneNeverThroughALinkAndALinkRemovedAlone) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char dir[] = "/tmp/qxsaveXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string file = std::string(dir) + "/save.dat";
    const std::string target = std::string(dir) + "/target";
    const std::string link = std::string(dir) + "/link.dat";
    auto content = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The array is 17 bytes with its terminator; the calls pass 16, so the terminator stays out of
    // the file.
    const uint8_t image[] = "<$#ST#$><$#ED#$>";
    // Starts at a value that is neither success nor an errno, so the 0 checked below must have
    // been written by the call.
    int why = -1;

    // A file an earlier save left, longer than this save's image, holds this image only.
    std::ofstream(file) << "<$#ST#$><$#PS#$>0000000200000016 stale page bytes <$#PE#$><$#ED#$>";
    // Differs from the 0644 a new file gets further down, so a mode that was kept can be told from
    // one newly given.
    ASSERT_EQ(0, chmod(file.c_str(), 0640));
    EXPECT_EQ(qxcore::kSaveFileWritten, qxcore::WriteSaveFile(file.c_str(), image, 16, &why));
    EXPECT_EQ(0, why);
    EXPECT_EQ("<$#ST#$><$#ED#$>", content(file));
    struct stat st;
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777) << "the replaced file keeps its mode";

    // A link at the name is refused and left; what it names is not written.
    std::ofstream(target) << "keep";
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    EXPECT_EQ(qxcore::kSaveFileNotCreated, qxcore::WriteSaveFile(link.c_str(), image, 16, &why));
    EXPECT_EQ(userfile::kNotRegular, why);
    EXPECT_EQ("keep", content(target));
    // Removing the name takes the link away and leaves what it names.
    EXPECT_EQ(0, qxcore::RemoveSaveFile(link.c_str()));
    // lstat looks at the name itself; stat would follow a link that was still there.
    EXPECT_NE(0, lstat(link.c_str(), &st));
    EXPECT_EQ("keep", content(target));
    // A folder that is not there: nothing can be begun.
    EXPECT_EQ(qxcore::kSaveFileNotCreated,
              qxcore::WriteSaveFile((std::string(dir) + "/none/save.dat").c_str(), image, 16, &why));
    EXPECT_EQ(ENOENT, why);

    EXPECT_EQ(0, qxcore::RemoveSaveFile(file.c_str()));
    EXPECT_NE(0, stat(file.c_str(), &st));
    // Removing a name that is gone answers the errno value, not -1.
    EXPECT_EQ(ENOENT, qxcore::RemoveSaveFile(file.c_str()));
    // A new file gets the mode fopen gives it.
    const mode_t mask = umask(022);
    EXPECT_EQ(qxcore::kSaveFileWritten, qxcore::WriteSaveFile(file.c_str(), image, 16, &why));
    umask(mask);
    ASSERT_EQ(0, stat(file.c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777);

    unlink(file.c_str());
    unlink(link.c_str());
    unlink(target.c_str());
    rmdir(dir);
}

}  // namespace

namespace {

// Manufacturing page 7 with one connector entry per name (receptacle ids 1, 2, ...).
std::vector<uint8_t> page7(const std::vector<std::string>& names) {
    // A 36-byte head, then 28 bytes per connector, all zero, so a name shorter than its field is
    // followed by zeros.
    std::vector<uint8_t> p(36 + 28 * names.size(), 0);
    p[32] = static_cast<uint8_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        std::memcpy(&p[36 + 28 * i + 4], names[i].data(), names[i].size());
        // Ids start at 1, which leaves 0 free to mean no match in the test below.
        p[36 + 28 * i + 21] = static_cast<uint8_t>(i + 1);
    }
    return p;
}

}  // namespace

TEST(QxConnectors, ADevicesConnectorNameFindsTheFirstEntryItMatches) {
    // The nameless entry comes first, with id 1, and no row expects 1: an empty entry name must
    // not match every device.
    const std::vector<uint8_t> page = page7({"", "C1", "C10", "PORT0123"});
    struct Case {
        const char* device;  // 4 characters
        int receptacle;      // 0: no match
    } cases[] = {
        {"C1  ", 2},               // the device's name ends in blanks after the entry's name
        {"C10 ", 2},               // "C1" ends where "C10" goes on: the first entry that matches
        {"PORT", 4},               // four characters agree; the entry's name goes on
        {"C2  ", 0}, {"    ", 0},  // another name; a blank name names nothing
    };
    for (const Case& c : cases) {
        uint8_t receptacle = 0;
        const bool found = qxcore::FindConnectorReceptacle(page.data(), static_cast<uint32_t>(page.size()),
                                                           reinterpret_cast<const uint8_t*>(c.device), &receptacle);
        EXPECT_EQ(c.receptacle, found ? receptacle : 0) << c.device;
    }
    // An entry cut off by the page as read is not there.
    uint8_t receptacle = 0;
    // The length given ends 20 bytes into the fourth entry. Its name is inside, but its receptacle
    // id at byte 21 is not, so the entry must not match.
    EXPECT_FALSE(qxcore::FindConnectorReceptacle(page.data(), 36 + 28 * 3 + 20,
                                                 reinterpret_cast<const uint8_t*>("PORT"), &receptacle));
}

// --- the log kept open between entries -----------------------------------------------------------

namespace {

// Counts the opens of logs.
class OpenCount : public FileIOLibStdC {
public:
    FileHandle* openAppendRegular(const char* path, const char* mode, int* why, bool* created, unsigned createMode,
                                  bool ownedOnly) override {
        // Counted before the call is passed on, so an open that fails counts too. The count is how
        // the test tells a log kept open from one opened again.
        ++opens;
        return FileIOLibStdC::openAppendRegular(path, mode, why, created, createMode, ownedOnly);
    }
    int opens = 0;
};

// A file that cannot be opened reads as empty text.
std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next step. A missing file is created.
void append(const std::string& path, const char* text) { std::ofstream(path, std::ios::app) << text; }

}  // namespace

TEST(QxKeptLog, TheNameIsLookedAtBeforeEachEntryAndOnlyTheFileItStillNamesIsWritten) {
    struct Row {
        const char* change;     // made between the first entry and the next ones
        const char* current;    // what the name then holds (a regular file), or null
        const char* elsewhere;  // the first file under its new name ("moved", ".1"), or null
        const char* said;       // after the log's name on standard error
        // Counts the first entry's open as well: 1 means the handle was kept or the name refused
        // without a new open, 2 that a new file was begun.
        int opens;
    } rows[] = {
        {"none", "first\nsecond\nthird\n", nullptr, nullptr, 1},
        {"renamed away", "second\nthird\n", "first\n", nullptr, 2},
        {"removed", "second\nthird\n", nullptr, nullptr, 2},
        {"replaced", "another\nsecond\nthird\n", nullptr, nullptr, 2},
        {"grown past the rotation size", "second\nthird\n", "first\nmore than 16 bytes\n", nullptr, 2},
        {"second link", "first\n", nullptr, " has more than one link; it is left as it is\n", 1},
        {"other user", "first\n", nullptr, " is owned by another user; it is left as it is\n", 1},
        {"fifo", nullptr, nullptr, " is not a regular file; it is left as it is\n", 1},
        {"symbolic link", nullptr, nullptr, " is not a regular file; it is left as it is\n", 1},
    };
    for (const Row& row : rows) {
        const std::string change = row.change;
        SCOPED_TRACE(change);
        // Only root may give a file away, so the row is left out for other users.
        if (change == "other user" && geteuid() != 0) continue;
        char dir[] = "/tmp/qxkeptXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        const std::string log = std::string(dir) + "/lib.txt", moved = std::string(dir) + "/moved";
        OpenCount io;
        // KeptLog reaches its files through the shared instance, which is why the counter is put
        // there and the previous one restored afterwards.
        FileIO* previous = FileIO::setInstance(&io);
        qxcore::KeptLog kept = {};
        // The size is judged before an entry is written. The grown file has 6 + 19 = 25 bytes and
        // is rotated; the unchanged one has 13 before the third entry and stays, though it ends at
        // 19.
        const long long above = 16;
        auto entry = [&](const char* text) {
            FileHandle* f = kept.begin(log.c_str(), above, 2, nullptr);
            if (f != nullptr) io.printf(f, "%s", text);
            // Called after a refused begin too, so each entry has the same pair of calls.
            kept.end();
            return f != nullptr;
        };
        ASSERT_TRUE(entry("first\n"));
        if (change == "renamed away") {
            // The open handle still leads to the renamed file, so without a look at the name the
            // next entries would land in the moved one.
            ASSERT_EQ(0, rename(log.c_str(), moved.c_str()));
        } else if (change == "removed") {
            // The file lives on without a name while it is open; entries written to it would be
            // lost.
            ASSERT_EQ(0, unlink(log.c_str()));
        } else if (change == "replaced") {
            append(moved, "another\n");
            ASSERT_EQ(0, chmod(moved.c_str(), 0600));
            ASSERT_EQ(0, rename(moved.c_str(), log.c_str()));
        } else if (change == "grown past the rotation size") {
            append(log, "more than 16 bytes\n");
        } else if (change == "second link") {
            // The name still leads to the very file held open; only its link count has changed, so
            // comparing the files alone would not notice.
            ASSERT_EQ(0, link(log.c_str(), (std::string(dir) + "/twin").c_str()));
        } else if (change == "other user") {
            ASSERT_EQ(0, chown(log.c_str(), 65534, 65534));
        } else if (change == "fifo") {
            ASSERT_EQ(0, unlink(log.c_str()));
            // Opening a fifo for writing can block while nobody reads it. The expected count of 1
            // means the name is judged before another open is tried.
            ASSERT_EQ(0, mkfifo(log.c_str(), 0600));
        } else if (change == "symbolic link") {
            ASSERT_EQ(0, rename(log.c_str(), moved.c_str()));
            // The relative target is looked up in the link's own folder, so it names the moved
            // log.
            ASSERT_EQ(0, symlink("moved", log.c_str()));
        }
        testing::internal::CaptureStderr();
        const bool second = entry("second\n"), third = entry("third\n");
        const std::string said = testing::internal::GetCapturedStderr();
        // Closed while the counting instance is still in place, since the handle was opened
        // through it.
        kept.close();
        FileIO::setInstance(previous);

        const bool refused = row.said != nullptr;
        EXPECT_EQ(!refused, second);
        EXPECT_EQ(!refused, third);
        // Two entries are refused but the message is expected once, so the second refusal has to
        // be silent.
        EXPECT_EQ(refused ? log + row.said : std::string(), said);
        EXPECT_EQ(row.opens, io.opens);
        struct stat st;
        if (row.current != nullptr) {
            ASSERT_EQ(0, lstat(log.c_str(), &st));
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(row.current, textOf(log));
        } else {
            ASSERT_EQ(0, lstat(log.c_str(), &st));
            // What was put at the name is still there: the log neither replaced nor removed it.
            EXPECT_FALSE(S_ISREG(st.st_mode));
        }
        const std::string older = change == "grown past the rotation size" ? log + ".1" : moved;
        if (row.elsewhere != nullptr) {
            EXPECT_EQ(row.elsewhere, textOf(older));
        }
        if (change == "symbolic link") {
            // The link's target holds the first entry only, so nothing was written through the
            // link.
            EXPECT_EQ("first\n", textOf(moved));
        }
        const std::string rm = std::string("rm -rf ") + dir;
        ASSERT_EQ(0, system(rm.c_str()));
    }
}

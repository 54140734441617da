// The certificate-slot DCMDs and the out-of-band state over the simulated IOC's security tool,
// and the texts of their statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "commands/common/ITUtils.h"
#include "itadapters/IocFixture.h"
#include "libs/quarrix_it/ItSecurity.h"
#include "platform/simcore/StateFile.h"

using namespace qxit;
using State = nlohmann::json;

namespace {

// Calls the handlers directly against a controller described in JSON. withSecurity() installs a
// configuration page for two groups of four slots plus the security tool's settings,
// exportRecord() builds a request, and over() hands a copy of it to a handler and keeps the answer
// in `buffer`. The adapter has to be set before the handler is called. The export tests then
// compare `buffer` with the request, so a byte changed outside the answer shows up. The status
// texts need no controller.
State page50(uint8_t groups, uint8_t slots) {
    std::vector<uint8_t> p(176, 0);
    p[2] = 50;
    p[3] = 15;
    p[6] = 26;
    p[8] = groups;
    p[9] = slots;
    return {{"type", 15}, {"extType", 26}, {"number", 50}, {"current", simcore::toHex(p.data(), p.size())}};
}

class ItSecurity : public iocfixture::IocFixture {
protected:
    // Replaces the whole adapter, so anything set on it earlier is gone. An empty object still
    // gives a tool that answers; leaving the "security" key out gives none.
    void withSecurity(const State& settings) {
        adapter = {{"pages", State::array({page50(2, 4)})}, {"security", settings}};
    }
    // An export request for a slot with the given subject length.
    std::vector<uint8_t> exportRecord(uint8_t group, uint8_t slot, const std::string& subject) {
        std::vector<uint8_t> r(kCsrRecordSize, 0);
        r[0] = group;
        r[1] = slot;
        // The length counts a closing zero, which the zeroed record already supplies: "CN=x" is
        // stored as 5.
        wr16(r.data(), 16, static_cast<uint16_t>(subject.size() + 1));
        std::memcpy(&r[24], subject.data(), subject.size());
        return r;
    }
    // One emulated DCMD over the given record, which it leaves in `buffer`.
    uint32_t over(uint32_t (*handler)(QxLibCmdParam*, QX_DCMD_INPUT_S*), const std::vector<uint8_t>& record) {
        buffer = record;
        // The 64 bytes of 0xEE behind the record make a write past its end visible, while
        // dataLength names the record alone.
        buffer.resize(record.size() + 64, 0xEE);
        QX_DCMD_INPUT_S input;
        std::memset(&input, 0, sizeof(input));
        input.dataLength = static_cast<uint32_t>(record.size());
        // Addresses travel in 32 bits, so `buffer` and `input` must lie where theirs fit, or the
        // handler would get a cut pointer.
        input.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer.data()));
        QxLibCmdParam p;
        std::memset(&p, 0, sizeof(p));
        p.ctrlId = iocfixture::kCtrl;
        p.dataSize = sizeof(input);
        p.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&input));
        return handler(&p, &input);
    }
};

TEST_F(ItSecurity, AnExportFillsOnlyTheCsrLengthAndData) {
    withSecurity(State::object());
    std::vector<uint8_t> record = exportRecord(1, 2, "CN=x");
    ASSERT_EQ(over(ExportCSR, record), 0u);
    const uint16_t length = rd16(buffer.data(), 280);
    ASSERT_GT(length, 0);
    // The data area takes 1024 bytes; the refusal test below uses 1025, the first length too many.
    ASSERT_LE(length, 1024);
    const std::string csr(reinterpret_cast<const char*>(&buffer[288]), length);
    EXPECT_NE(csr.find("slot 1:2 subject CN=x"), std::string::npos);
    for (size_t i = 0; i < 280; ++i) EXPECT_EQ(buffer[i], record[i]) << i;
    // The record came in zeroed, so the area behind the text must still be zero.
    for (size_t i = 288 + length; i < kCsrRecordSize; ++i) EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_TRUE(guardIntact(kCsrRecordSize));
}

TEST_F(ItSecurity, RefusalsLeaveTheRecordAlone) {
    struct Case {
        const char* name;
        State security;
        uint32_t status;
    } cases[] = {
        {"no security tool", nullptr, QX_IOC_STATUS_BASE | 0x07},
        {"a CSR longer than its area", {{"csrLength", 1025}}, QX_ERR_INCORRECT_DATA_SIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.security.is_null())
            adapter = {{"pages", State::array({page50(2, 4)})}};
        else
            withSecurity(c.security);
        std::vector<uint8_t> record = exportRecord(0, 0, "CN=y");
        EXPECT_EQ(over(ExportCSR, record), c.status);
        EXPECT_TRUE(std::equal(record.begin(), record.end(), buffer.begin()));
    }
}

TEST_F(ItSecurity, RecordsShorterThanTheirSizeAreRefusedBeforeTheController) {
    withSecurity(State::object());
    struct Case {
        uint32_t (*handler)(QxLibCmdParam*, QX_DCMD_INPUT_S*);
        // One byte under the handler's record size, the closest value that must still be refused.
        uint32_t size;
    } cases[] = {{SlotManagement, kSlotMgmtRecordSize - 1},
                 {ImportCertificateChain, kChainRecordSize - 1},
                 {ExportCSR, kCsrRecordSize - 1},
                 {GetOOBStatus, kOobStateSize - 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(dcmd(c.handler, c.size), static_cast<uint32_t>(QX_ERR_INCORRECT_DATA_SIZE));
        EXPECT_TRUE(guardIntact(0));
    }
    std::vector<uint8_t> big = exportRecord(0, 0, "");
    // The record has its full size here, so the subject length alone causes the refusal: the
    // subject area runs from 24 to 280, which is 256 bytes.
    wr16(big.data(), 16, 257);
    EXPECT_EQ(over(ExportCSR, big), static_cast<uint32_t>(QX_ERR_INCORRECT_DATA_SIZE));
}

TEST_F(ItSecurity, OutOfBandStateOfAnAnsweringController) {
    // No device behind the adapter: the firmware still answers.
    withSecurity(State::object());
    ASSERT_EQ(dcmd(GetOOBStatus, kOobStateSize), 0u);
    EXPECT_EQ(rd32(buffer.data(), 0), 12u);
}

TEST(ItStatusTexts, EveryStatusHasItsTextAndOthersGetInvalidData) {
    struct Row {
        int status;
        const char* text;
    } rows[] = {{0, ""},
                {17, "Image corrupted "},
                {165, "Contents of the specifed slot cannot be altered"},
                {0x40C2, "Contents of the specifed slot cannot be altered."},
                {0x4002, "Controller is busy. Please retry after sometime"},
                {0x4007, "Invalid data"},
                {0x800E, "Invalid data"},
                {0x8160, "CRITICAL! Flash successful. Please power cycle the system for the changes to take effect"}};
    // The match is exact: the blank ending the text of 17 counts, and 165 and 0x40C2 differ just
    // by the final full stop.
    for (const Row& r : rows) EXPECT_EQ(retrieveQXErrorString(r.status), r.text) << r.status;
    // Every listed status has a text of its own.
    std::set<std::string> texts;
    const int listed[] = {3,      14,     15,     16,     17,     18,     19,     20,     89,     105,    164,
                          165,    166,    167,    168,    169,    0x4002, 0x4008, 0x4080, 0x4081, 0x40C0, 0x40C1,
                          0x40C2, 0x800A, 0x800B, 0x800C, 0x800F, 0x8010, 0x8011, 0x8012, 0x8013, 0x8014, 0x8015,
                          0x8044, 0x8047, 0x8109, 0x810A, 0x810B, 0x810C, 0x810D, 0x810E, 0x8135, 0x8157, 0x8160};
    for (int s : listed) {
        std::string text = retrieveQXErrorString(s);
        EXPECT_NE(text, "Invalid data") << s;
        texts.insert(text);
    }
    // The set drops duplicates, so two statuses sharing a text would leave it smaller than the
    // list's 44 entries.
    EXPECT_EQ(texts.size(), sizeof(listed) / sizeof(listed[0]));
}

}  // namespace

// The drive data object against a scripted controller: what it sends, how often, and what it
// makes of the answers.
#include <gtest/gtest.h>

#include "document/json/Json.h"
#include "mfi/PdFixture.h"
#include "mfi/PdTexts.h"
#include "model/ArrayData.h"
#include "model/ArrayHmg.h"

namespace pdtest {
namespace {

using Drive = PdFixture;

uint32_t word(const uint8_t* mbox, int i) {
    return mbox[4 * i] | (mbox[4 * i + 1] << 8) | (mbox[4 * i + 2] << 16) |
           (static_cast<uint32_t>(mbox[4 * i + 3]) << 24);
}

TEST_F(Drive, TheRecordIsFetchedOnceAndAgainAfterAFailedFetch) {
    PdDataMfi* pd = addDrive(record(4));
    provider.statuses[VX_DCMD_PD_GET_INFO] = {12, 0};
    uint16_t state = 0xBEEF;
    EXPECT_EQ(12, pd->getFwState(&state));
    EXPECT_EQ(0xBEEF, state);  // untouched on failure
    uint64_t size = 0;
    uint8_t slot = 0;
    EXPECT_EQ(0, pd->getCoercedSize(&size));
    EXPECT_EQ(0, pd->getSlotNumber(&slot));
    EXPECT_EQ(0, pd->getFwState(&state));
    EXPECT_EQ(2u, provider.count(VX_DCMD_PD_GET_INFO));
    EXPECT_EQ(4, provider.last(VX_DCMD_PD_GET_INFO)->mbox[0]);
}

TEST_F(Drive, GettersReadTheirFields) {
    _VX_PD_INFO r = record(9, 5);
    r.blockSize = 0;
    r.securityFlags = 0x0008;
    r.driveTypeFlags = kPdTypeGlobalSpare;
    PdDataMfi* pd = addDrive(r);
    uint16_t block = 0;
    EXPECT_EQ(0, pd->getBlockSize(&block));
    EXPECT_EQ(512, block);
    uint32_t ref = 0;
    EXPECT_EQ(0, pd->getPdRef(&ref));
    EXPECT_EQ(9u | (3u << 16), ref);
    uint8_t locked = 0;
    EXPECT_EQ(0, pd->isLocked(&locked));
    EXPECT_EQ(1, locked);
    EXPECT_EQ(1, pd->isGlobalHSP());
    EXPECT_EQ(0, pd->isDedicatedHSP());
    uint16_t frn = 0;
    EXPECT_EQ(0, pd->getFrnFwState(&frn));
    EXPECT_EQ(0xFFFF, frn);
}

TEST_F(Drive, AMissingDriveIsReportedWithoutALastError) {
    PdDataMfi* pd = addDrive(record(3));
    provider.statuses[VX_DCMD_PD_GET_INFO] = {12};
    uint8_t missing = 0;
    EXPECT_EQ(0, pd->isPdMissing(&missing));
    EXPECT_EQ(1, missing);
    // A failed fetch answers locked: the safe side.
    uint8_t locked = 0;
    pd->isLockedByForeignKey(&locked);
    EXPECT_EQ(1, locked);
}

TEST_F(Drive, SetStateToTheSameStateSendsNothing) {
    _VX_PD_INFO r = record(4);
    r.fwState = kPdOnline;
    PdDataMfi* pd = addDrive(r);
    EXPECT_EQ(-1, pd->setState(kPdOnline));
    EXPECT_EQ(0u, provider.count(VX_DCMD_PD_STATE_SET));

    EXPECT_EQ(0, pd->setState(kPdOffline));
    const Sent* s = provider.last(VX_DCMD_PD_STATE_SET);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(4u | (3u << 16), word(s->mbox, 0));
    EXPECT_EQ(uint32_t(kPdOffline), word(s->mbox, 1));
    uint16_t state = 0;
    EXPECT_EQ(0, pd->getFwState(&state));
    EXPECT_EQ(kPdOffline, state);
    EXPECT_EQ(1u, provider.count(VX_DCMD_PD_GET_INFO));

    // A refused change keeps the cached state.
    provider.statuses[VX_DCMD_PD_STATE_SET] = {50};
    EXPECT_EQ(50, pd->setState(kPdOnline));
    pd->getFwState(&state);
    EXPECT_EQ(kPdOffline, state);
}

class RefArray : public ArrayData {
public:
    RefArray(Controller* c, uint16_t ref) : ArrayData(c, new ArrayIdStub), ref(ref) {}
    int32_t getSize(uint64_t* out) override {
        *out = 0;
        return 0;
    }
    int32_t getArrayRef(uint16_t* out) override {
        *out = ref;
        return 0;
    }
    int32_t getMaxLdPerArray(uint8_t* out) override {
        *out = 16;
        return 0;
    }
    int32_t isMissing(uint8_t* out) override {
        *out = 0;
        return 0;
    }
    int32_t setSize(uint64_t) override { return 0; }

private:
    class ArrayIdStub : public RaidElementId {};
    uint16_t ref;
};

TEST_F(Drive, SpareRecordsGlobalAndDedicated) {
    PdDataMfi* pd = addDrive(record(0x21));
    // Global, revertible asked and enabled, no affinity.
    EXPECT_EQ(0, pd->makeSpare(nullptr, 1, 0));
    const Sent* s = provider.last(VX_DCMD_CFG_MAKE_SPARE);
    ASSERT_NE(nullptr, s);
    std::vector<uint8_t> global(40, 0);
    global[0] = 0x21;
    global[2] = 3;
    global[4] = 0x02;
    EXPECT_EQ(global, s->written);
    EXPECT_EQ(0u, word(s->mbox, 0));

    // Dedicated to arrays 5 and 0x0102 with enclosure affinity; revertible hot spares are off.
    answers.revertible = 0;
    ArrayHmg a(new RefArray(&controller, 5), &controller), b(new RefArray(&controller, 0x0102), &controller);
    ArrayList<Array*> arrays(2);
    arrays.add(&a);
    arrays.add(&b);
    RaidManager::releaseAll();
    EXPECT_EQ(0, pd->makeSpare(&arrays, 1, 1));
    std::vector<uint8_t> dedicated(40, 0);
    dedicated[0] = 0x21;
    dedicated[2] = 3;
    dedicated[4] = 0x05;
    dedicated[7] = 2;
    dedicated[8] = 5;
    dedicated[10] = 0x02;
    dedicated[11] = 0x01;
    EXPECT_EQ(dedicated, provider.last(VX_DCMD_CFG_MAKE_SPARE)->written);

    // More arrays than the record holds: refused before anything is sent.
    ArrayList<Array*> many(20);
    for (int i = 0; i < 17; ++i) many.add(&a);
    size_t before = provider.sent.size();
    EXPECT_EQ(-1, pd->makeSpare(&many, 0, 0));
    EXPECT_EQ(before, provider.sent.size());
}

TEST_F(Drive, EraseSanitizeAndLocateMailboxes) {
    PdDataMfi* pd = addDrive(record(6));
    struct Case {
        uint8_t type, a, b;
        uint8_t sentA, sentB;
    } cases[] = {{0, 0, 0, 0xAA, 0x55}, {0x81, 0x11, 0, 0x11, 0x55}, {2, 0, 0x22, 0xAA, 0x22}};
    for (const Case& c : cases) {
        EXPECT_EQ(0, pd->startSecureErase(c.type, c.a, c.b));
        const Sent* s = provider.last(VX_DCMD_PD_SECURE_ERASE_START);
        EXPECT_EQ(6u | (3u << 16), word(s->mbox, 0));
        EXPECT_EQ(c.type, s->mbox[4]);
        EXPECT_EQ(c.sentA, s->mbox[5]);
        EXPECT_EQ(c.sentB, s->mbox[6]);
        EXPECT_EQ(0, s->mbox[7]);
    }
    EXPECT_EQ(0, pd->startSanitize(0x42, 1));
    EXPECT_EQ(1, provider.last(VX_DCMD_PD_SECURE_ERASE_START)->mbox[7]);
    EXPECT_EQ(0, pd->startSanitize(0x41, 0));
    EXPECT_EQ(0, provider.last(VX_DCMD_PD_SECURE_ERASE_START)->mbox[7]);

    EXPECT_EQ(0, pd->startLocate(0x0203));
    const Sent* locate = provider.last(VX_DCMD_PD_LOCATE_START);
    EXPECT_EQ(6u | (0x0203u << 16), word(locate->mbox, 0));  // device id and value, no sequence number
    EXPECT_EQ(0, pd->stopLocate());
    EXPECT_EQ(6u, word(provider.last(VX_DCMD_PD_LOCATE_STOP)->mbox, 0));
}

class SpinUp : public PdFixture {
protected:
    PdDataMfi* drive(uint8_t power, bool ctrlSupports) {
        std::vector<uint8_t> info(2464, 0);
        if (ctrlSupports) info[1517] = 0x02;
        provider.replies[VX_DCMD_CTRL_GET_INFO] = info;
        _VX_PD_INFO r = record(0x0130);
        r.powerState = power;
        return addDrive(r);
    }
};

TEST_F(SpinUp, SkippedWhenTheControllerOrTheDriveNeedsNone) {
    EXPECT_EQ(0, drive(1, false)->spinUp());
    EXPECT_EQ(1u, provider.sent.size());  // the controller info alone
    provider.sent.clear();
    PdDataMfi* up = drive(0, true);
    EXPECT_EQ(0, up->spinUp());
    EXPECT_EQ(0u, provider.count(VX_DCMD_PD_SPIN_UP));
}

TEST_F(SpinUp, RetriesWhileBusyWithinItsBound) {
    PdDataMfi* pd = drive(1, true);
    provider.statuses[VX_DCMD_PD_SPIN_UP] = {85, 86, 0};
    EXPECT_EQ(0, pd->spinUp());
    EXPECT_EQ(3u, provider.count(VX_DCMD_PD_SPIN_UP));
    const Sent* s = provider.last(VX_DCMD_PD_SPIN_UP);
    std::vector<uint8_t> request = {12, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x30, 0x01};  // the whole 16-bit id
    EXPECT_EQ(request, s->written);

    provider.sent.clear();
    provider.statuses[VX_DCMD_PD_SPIN_UP] = {85};  // busy for ever
    EXPECT_EQ(85, pd->spinUp());
    EXPECT_EQ(1u + PdDataMfi::kSpinUpRetries, provider.count(VX_DCMD_PD_SPIN_UP));
}

TEST_F(Drive, AllowedOperationsFollowTheValidationWord) {
    PdDataMfi* pd = addDrive(record(2));
    uint8_t valid = 0;
    EXPECT_EQ(0, pd->isPdValidToMakeOnLine(&valid));
    EXPECT_EQ(1, valid);
    EXPECT_EQ(0, pd->isSMARTSupported());
    EXPECT_EQ(1, pd->isStartSecureEraseAllowed());
    EXPECT_EQ(0u, provider.count(VX_DCMD_PD_VALIDATION_GET));

    answers.validates = 1;
    RaidManager::releaseAll();
    provider.replies[VX_DCMD_PD_VALIDATION_GET] = {0x02, 0x20, 0x00, 0x04};  // bits 1, 13, 26
    EXPECT_EQ(0, pd->isPdValidToMakeOnLine(&valid));
    EXPECT_EQ(0, valid);
    EXPECT_EQ(0, pd->isPdValidToMakeOffLine(&valid));
    EXPECT_EQ(1, valid);
    EXPECT_EQ(1, pd->isSMARTSupported());
    EXPECT_EQ(0, pd->isStartSecureEraseAllowed());
    EXPECT_EQ(4u, provider.count(VX_DCMD_PD_VALIDATION_GET));  // asked afresh each time
}

TEST_F(Drive, EnclosureLookUpsStopAtTheEnclosureDevice) {
    // Drive 10 names 11 as its enclosure, and 11 (inconsistently) names 10.
    _VX_PD_INFO a = record(10), b = record(11);
    a.enclDeviceId = 11;
    b.enclDeviceId = 10;
    PdDataMfi* pd = addDrive(a);
    addDrive(b);
    uint8_t index = 0x77, position = 0x77;
    EXPECT_EQ(-1, pd->getEnclosureConnectorIndex(&index, 1));
    EXPECT_EQ(-1, pd->getEnclosurePosition(&position, 1));
    EXPECT_EQ(0x77, index);
    EXPECT_EQ(1, pd->isPdInEnclosure());

    // A consistent enclosure device answers from its own paths, skipping the passive one.
    _VX_PD_INFO e = record(12);
    e.enclDeviceId = 12;
    e.pathCount = 2;
    e.pathFlags = 0x01;
    e.connectorIndex[0] = 3;
    e.connectorIndex[1] = 2;
    e.enclPosition = 4;
    addDrive(e);
    _VX_PD_INFO d = record(13);
    d.enclDeviceId = 12;
    PdDataMfi* member = addDrive(d);
    EXPECT_EQ(0, member->getEnclosureConnectorIndex(&index, 1));
    EXPECT_EQ(2, index);
    EXPECT_EQ(0, member->getEnclosurePosition(&position, 1));
    EXPECT_EQ(4, position);

    // Outside an enclosure.
    _VX_PD_INFO f = record(14);
    f.enclDeviceId = 0xFFFF;
    PdDataMfi* direct = addDrive(f);
    EXPECT_EQ(0, direct->isPdInEnclosure());
    EXPECT_EQ(-1, direct->getEnclosureConnectorIndex(&index, 0));
}

TEST_F(Drive, ConnectorTextOfTwoPathsIsOrderedByConnectorNumber) {
    _VX_PD_INFO r = record(20);
    r.sasAddr[0] = 0x5000C50000000001ull;
    r.sasAddr[1] = 0x5000C50000000002ull;
    r.connectedPorts = 0x01;  // path 0 on port 1, path 1 on port 0
    PdDataMfi* pd = addDrive(r);
    answers.connectorNames = {{0, "C0"}, {1, "C1"}};
    for (uint8_t phy = 0; phy < 8; ++phy) answers.phys.push_back({phy < 4 ? 0 : 1, phy < 4 ? 0 : 1});
    std::string text;
    EXPECT_EQ(0, pd->getPDConnectorName(&text));
    EXPECT_EQ("C0 x4 & C1 x4", text);

    // Eight phys or fewer: no path is named and the text stays as it was.
    answers.moreThan8 = 0;
    RaidManager::releaseAll();
    std::string unchanged = "keep";
    EXPECT_EQ(0, pd->getPDConnectorName(&unchanged));
    EXPECT_EQ("keep", unchanged);
}

TEST_F(Drive, PowerOnHoursFromTheSelfTestLogOrSmartData) {
    _VX_PD_INFO sas = record(30);
    PdDataMfi* pd = addDrive(sas);
    std::vector<std::vector<uint8_t>> cdbs;
    provider.scsi = [&](uint8_t, const std::vector<uint8_t>& cdb, uint8_t* data, uint32_t length) {
        cdbs.push_back(cdb);
        if (cdb[0] == 0x4D && (cdb[2] & 0x3F) == 0x00) {  // supported log pages
            uint8_t list[] = {0, 0, 0, 2, 0x00, 0x10};
            std::memcpy(data, list, std::min<uint32_t>(length, sizeof(list)));
        } else if (cdb[0] == 0x4D && (cdb[2] & 0x3F) == 0x10) {
            data[8] = 0x20;
            data[10] = 0x01;
            data[11] = 0x00;
        }
        return 0;
    };
    uint64_t hours = 0;
    std::string error;
    EXPECT_EQ(0, pd->getPDPowerOnHours(&hours, &error, 1));
    EXPECT_EQ(256u, hours);
    for (const auto& cdb : cdbs) EXPECT_TRUE(cdb[0] != 0x1D && cdb[0] != 0x03);  // no self-test, no sense

    // The self-test is started first and its sense polled until it has ended.
    cdbs.clear();
    int inProgress = 2;
    auto logs = provider.scsi;
    provider.scsi = [&](uint8_t target, const std::vector<uint8_t>& cdb, uint8_t* data, uint32_t length) {
        if (cdb[0] == 0x03) {
            cdbs.push_back(cdb);
            if (inProgress-- > 0) {
                data[2] = 2;
                data[12] = 4;
                data[13] = 9;
            }
            return 0;
        }
        return logs(target, cdb, data, length);
    };
    EXPECT_EQ(0, pd->getPDPowerOnHours(&hours, &error, 0));
    ASSERT_GE(cdbs.size(), 4u);
    EXPECT_EQ(0x1D, cdbs[0][0]);
    EXPECT_EQ(0x03, cdbs[1][0]);
    EXPECT_EQ(0x03, cdbs[3][0]);

    // A self-test that never ends is given up within the bound.
    inProgress = 1000;
    EXPECT_EQ(-1, pd->getPDPowerOnHours(&hours, &error, 0));
    EXPECT_EQ("Self test failed on the drive", error);
}

TEST_F(Drive, SataPowerOnHoursFromAttributeNine) {
    _VX_PD_INFO r = record(31);
    r.interfaceType = kPdIfSata << 4;
    r.deviceInterfaceType = kPdIfSata;
    PdDataMfi* pd = addDrive(r);
    provider.ata = [](uint8_t, const std::vector<uint8_t>&, uint8_t* data, uint32_t) {
        uint8_t entry[12] = {9, 0x32, 0, 100, 100, 0x10, 0, 0, 0, 0x40, 0x77, 0x1B};
        std::memcpy(data + 2 + 12 * 3, entry, sizeof(entry));
        return 0;
    };
    uint64_t hours = 0;
    EXPECT_EQ(0, pd->getPDPowerOnHours(&hours, nullptr, 1));
    EXPECT_EQ(16u, hours);  // 16 h + 1,800,000 ms, the fraction dropped
}

}  // namespace
}  // namespace pdtest

namespace pdtest {
namespace {

TEST_F(Drive, SerialPageAskedAgainWhenLongAndCutAtTheResponse) {
    PdDataMfi* pd = addDrive(record(50));
    std::vector<uint8_t> lengths;
    size_t pageLength = 300;
    provider.scsi = [&](uint8_t, const std::vector<uint8_t>& cdb, uint8_t* data, uint32_t length) {
        if (cdb[0] != 0x12 || cdb[2] != 0x80) return 45;
        lengths.push_back(cdb[4]);
        std::memset(data, 'A', length);
        data[1] = 0x80;
        data[2] = static_cast<uint8_t>(pageLength >> 8);
        data[3] = static_cast<uint8_t>(pageLength);
        return 0;
    };
    char serial[64];
    EXPECT_EQ(0, pd->getVPDPage80SNo(serial));
    EXPECT_EQ((std::vector<uint8_t>{64, 255}), lengths);  // asked again with the page length (one byte)
    EXPECT_EQ(63u, std::strlen(serial));                  // at most 63 characters, within the response

    // Without page 0xC0 in the drive's list the release text is "N/A" with the list's status.
    provider.scsi = [](uint8_t, const std::vector<uint8_t>& cdb, uint8_t* data, uint32_t) {
        if (cdb[0] != 0x12 || cdb[2] != 0x00) return 45;
        data[3] = 2;
        data[4] = 0x00;
        data[5] = 0x80;
        return 0;
    };
    char release[32];
    EXPECT_EQ(0, pd->getSASDriveInqInfo(release, sizeof(release)));
    EXPECT_STREQ("N/A", release);
}

TEST_F(Drive, DetailReportOfAnUnreadableDriveAddsNothing) {
    PdDataMfi* pd = addDrive(record(51));
    provider.statuses[VX_DCMD_PD_GET_INFO] = {12};
    json::Object answer;
    EXPECT_EQ(12, pd->PdInfoDetail(answer));
    EXPECT_TRUE(answer.empty());
    EXPECT_EQ(0, PdDataMfi::getNVMeMaxWidth(5));
    EXPECT_EQ(4, PdDataMfi::getNVMeMaxWidth(3));
    std::string vendor = "unchanged";
    EXPECT_FALSE(pdNandVendor("NODASH", &vendor));
    EXPECT_EQ("unchanged", vendor);
    EXPECT_TRUE(pdNandVendor("MZ-T1", &vendor));
    EXPECT_EQ("Toshiba", vendor);
}

}  // namespace
}  // namespace pdtest

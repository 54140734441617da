// The controller data's settings and queries: BIOS bits, schedules, limits, wiring tables,
// configuration pages and lock-key records, each against a table-driven fake firmware.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/json/Json.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/SasConfig.h"
#include "firmware/Security.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/FakeFirmware.h"

namespace {

// The fixture keeps one info record and one BIOS record that a test edits in place, plus the
// object under test built over the fake controller. An edit to info counts once fresh() has
// registered the record again and replaced the object. An edit to bios needs its own set call
// before fresh(), because fresh() registers info alone. Tests then check two sides: what the
// object answers, and which commands the fake firmware logged.
class CtrlDataTest : public ::testing::Test {
protected:
    // The object is built in the initializer list, before the two records are zeroed and
    // registered in the body. Tests that use data without calling fresh() therefore start from an
    // all-zero info record and an all-zero BIOS record.
    CtrlDataTest() : data(new AdapterDataMfi(&fake.controller, nullptr)) {
        std::memset(&info, 0, sizeof(info));
        std::memset(&bios, 0, sizeof(bios));
        fw().set(VX_DCMD_CTRL_GET_INFO, info);
        fw().set(VX_DCMD_CTRL_BIOS_DATA_GET, bios);
    }
    FakeFirmware& fw() { return fake.firmware; }
    // Gives a byte view of the info record, so a test can set a flag by its offset in the record
    // and thereby pin the offset as well as the meaning.
    uint8_t* infoBytes() { return reinterpret_cast<uint8_t*>(&info); }
    // A fresh object over the current info record, so nothing cached from before counts.
    AdapterDataMfi& fresh() {
        fw().set(VX_DCMD_CTRL_GET_INFO, info);
        // The old object is deleted here, so a reference taken from an earlier fresh() dangles
        // afterwards. Tests that keep such a reference in d must stop using it once they call
        // fresh() again.
        data.reset(new AdapterDataMfi(&fake.controller, nullptr));
        return *data;
    }
    // The copy goes through memcpy because the offset need not be aligned for a 16-bit access.
    // Nothing checks the offset: at + 2 must stay within the info record.
    void putU16(size_t at, uint16_t v) { std::memcpy(infoBytes() + at, &v, sizeof(v)); }
    std::vector<uint16_t> listOf(ArrayList<uint16_t>& list) {
        std::vector<uint16_t> v;
        for (uint16_t i = 0; i < list.listCount(); ++i) v.push_back(list.get(i));
        return v;
    }

    // The fake is declared before data because data's initializer takes the address of
    // fake.controller. Members are destroyed in reverse order, so the object under test also goes
    // away before the controller it points to.
    FakeController fake;
    VX_CTRL_INFO info;
    VX_BIOS_DATA bios;
    std::unique_ptr<AdapterDataMfi> data;
};

// Sets TZ for one scope.
class ZoneScope {
public:
    // The constructor remembers the current zone before replacing it, and the destructor puts it
    // back, so a test that leaves early through a failed ASSERT does not hand its zone to the next
    // test.
    explicit ZoneScope(const char* zone) {
        const char* old = std::getenv("TZ");
        // A variable that was not set is kept apart from one set to an empty text, since the two
        // are restored differently.
        hadOld = old != nullptr;
        // The text is copied because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        if (hadOld) previous = old;
        setenv("TZ", zone, 1);
        // The C library must be told to read TZ again; localtime_r is not required to do that by
        // itself.
        tzset();
    }
    ~ZoneScope() {
        if (hadOld)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool hadOld = false;
    std::string previous;
};

// BIOS setters store the record's encoding; the getters read it back.
TEST_F(CtrlDataTest, BiosSettersAndGettersTable) {
    using Setter = std::function<int32_t(AdapterDataMfi&)>;
    // Each row runs one setter and names the record byte it must change. The encodings are not
    // uniform. Status is stored inverted, so setbiosStatus(1) stores 0. setbiosABS(0) stores 1,
    // although getbiosABS answers 1 for a stored 1. Stop on error, break on error, headless
    // continue and headless safe mode share byte 3 as the values 0 to 3, and a headless-continue
    // argument other than 2, here 5, falls back to 0.
    struct Case {
        const char* what;
        Setter set;
        size_t byte;
        uint8_t stored;
    } cases[] = {
        {"BIOS on", [](AdapterDataMfi& d) { return d.setbiosStatus(1); }, 2, 0},
        {"BIOS off", [](AdapterDataMfi& d) { return d.setbiosStatus(0); }, 2, 1},
        {"auto boot select on (0)", [](AdapterDataMfi& d) { return d.setbiosABS(0); }, 10, 1},
        {"auto boot select off", [](AdapterDataMfi& d) { return d.setbiosABS(1); }, 10, 0},
        {"stop on error", [](AdapterDataMfi& d) { return d.setbiosSOEStatus(1); }, 3, 0},
        {"not stop on error", [](AdapterDataMfi& d) { return d.setbiosSOEStatus(0); }, 3, 1},
        {"break on error", [](AdapterDataMfi& d) { return d.setbiosBEStatus(7); }, 3, 1},
        {"headless continue", [](AdapterDataMfi& d) { return d.setbiosHCOEStatus(2); }, 3, 2},
        {"headless continue, other value", [](AdapterDataMfi& d) { return d.setbiosHCOEStatus(5); }, 3, 0},
        {"headless safe mode", [](AdapterDataMfi& d) { return d.setbiosHSMStatus(3); }, 3, 3},
        {"device exposure", [](AdapterDataMfi& d) { return d.setbiosDeviceExposure(9); }, 6, 9},
    };
    for (const Case& c : cases) {
        // No row expects 0x55, so a boot-mode setter that writes nothing cannot pass on a byte
        // that happened to be 0 already.
        bios.biosBootMode = 0x55;
        fw().set(VX_DCMD_CTRL_BIOS_DATA_GET, bios);
        // A new object per row keeps one row's change out of the next row's record.
        AdapterDataMfi& d = fresh();
        ASSERT_EQ(0, c.set(d)) << c.what;
        EXPECT_EQ(c.stored, reinterpret_cast<const uint8_t*>(d.biosRecord())[c.byte]) << c.what;
    }

    // The first three members go into the record and the other six are the expected answers. Mode
    // 0 means stop on error; modes 1, 2 and 3 all count as break on error, with 2 also answering 2
    // for headless continue and 3 answering 3 for safe mode. The last row stores 7 for abs and
    // still expects 1, so the getter reduces a nonzero byte to 1.
    struct Read {
        uint8_t bootMode, disabled, abs;
        uint8_t status, soe, be, hcoe, hsm, absOut;
    } reads[] = {
        {0, 0, 1, 1, 1, 0, 0, 0, 1},
        {1, 1, 0, 0, 0, 1, 0, 0, 0},
        {2, 0, 0, 1, 0, 1, 2, 0, 0},
        {3, 0, 7, 1, 0, 1, 0, 3, 1},
    };
    for (const Read& r : reads) {
        bios.biosBootMode = r.bootMode;
        bios.biosStatus = r.disabled;
        bios.biosABS = r.abs;
        fw().set(VX_DCMD_CTRL_BIOS_DATA_GET, bios);
        AdapterDataMfi& d = fresh();
        // No row expects 9, so a getter that returns 0 without writing its output is caught.
        uint8_t status = 9, soe = 9, be = 9, hcoe = 9, hsm = 9, abs = 9;
        ASSERT_EQ(0, d.getbiosStatus(&status));
        ASSERT_EQ(0, d.getbiosSOEStatus(&soe));
        ASSERT_EQ(0, d.getbiosBEStatus(&be));
        ASSERT_EQ(0, d.getbiosHCOEStatus(&hcoe));
        ASSERT_EQ(0, d.getbiosHSMStatus(&hsm));
        ASSERT_EQ(0, d.getbiosABS(&abs));
        EXPECT_EQ(r.status, status) << int(r.bootMode);
        EXPECT_EQ(r.soe, soe) << int(r.bootMode);
        EXPECT_EQ(r.be, be) << int(r.bootMode);
        EXPECT_EQ(r.hcoe, hcoe) << int(r.bootMode);
        EXPECT_EQ(r.hsm, hsm) << int(r.bootMode);
        EXPECT_EQ(r.absOut, abs) << int(r.bootMode);
    }
}

// Checks that setters between begin and end only change the held record, that end sends it in a
// single write, and that clearing the boot drive resets the id and the physical-drive mark
// together.
TEST_F(CtrlDataTest, SeveralBiosChangesGoOutInOneWriteAndUnsetBootClearsTheDrive) {
    bios.bootTargetId = 12;
    bios.bootTargetIsPd = 1;
    fw().set(VX_DCMD_CTRL_BIOS_DATA_GET, bios);
    AdapterDataMfi& d = fresh();
    uint16_t pd = 0;
    // Id 12 is reported as a physical drive because bootTargetIsPd is set in the record.
    ASSERT_EQ(0, d.getBootPdDevId(&pd));
    EXPECT_EQ(12, pd);
    ASSERT_EQ(0, d.beginBIOSDataUpdate());
    ASSERT_EQ(0, d.setbiosStatus(0));
    ASSERT_EQ(0, d.setbiosABS(0));
    ASSERT_EQ(0, d.unsetBootVd());
    ASSERT_EQ(0, d.endBIOSDataUpdate());
    ASSERT_EQ(1u, fw().count(VX_DCMD_CTRL_BIOS_DATA_SET));
    const std::vector<uint8_t>& sent = fw().last(VX_DCMD_CTRL_BIOS_DATA_SET)->data;
    // Bytes 0 and 1 are the boot target id. Unsetting it stores 0xFFFF, and byte 8, the
    // physical-drive mark, goes from 1 back to 0.
    EXPECT_EQ(0xFF, sent[0]);
    EXPECT_EQ(0xFF, sent[1]);
    EXPECT_EQ(1, sent[2]);
    EXPECT_EQ(0, sent[8]);
    EXPECT_EQ(1, sent[10]);
    // With no boot drive the query still succeeds and answers 0xFFFF, so a caller must test the id
    // and not just the status.
    ASSERT_EQ(0, d.getBootPdDevId(&pd));
    EXPECT_EQ(0xFFFF, pd);
    // One read serves the whole test: the queries before and after the update work on the record
    // the object already holds.
    EXPECT_EQ(1u, fw().count(VX_DCMD_CTRL_BIOS_DATA_GET));
}

// Components are found by how their name begins: BIOSX answers the BIOS query. Entries 1 and 2
// both begin with APP, and the expected 51.2 shows that the earlier one supplies the firmware
// version.
TEST_F(CtrlDataTest, ComponentVersionsByNamePrefixAndBoundedTexts) {
    info.imageComponentCount = 3;
    std::strcpy(info.imageComponent[0].name, "BIOSX");
    std::strcpy(info.imageComponent[0].version, "7.1");
    std::strcpy(info.imageComponent[1].name, "APPL");
    std::strcpy(info.imageComponent[1].version, "51.2");
    std::strcpy(info.imageComponent[2].name, "APP");
    std::strcpy(info.imageComponent[2].version, "99");
    // A name with no terminating zero in its field reads as the field.
    std::memset(info.productName, 'P', sizeof(info.productName));
    AdapterDataMfi& d = fresh();
    std::string fw_ = "unchanged", biosV, boot = "unchanged", product;
    EXPECT_EQ(0, d.getFwVersion(&fw_));
    EXPECT_EQ("51.2", fw_);
    EXPECT_EQ(0, d.getBIOSVersion(&biosV));
    EXPECT_EQ("7.1", biosV);
    // A component that is not in the table gives -1 and leaves the caller's text as it was.
    EXPECT_EQ(-1, d.getBootBlkVersion(&boot));
    EXPECT_EQ("unchanged", boot);
    EXPECT_EQ(0, d.getProductName(&product));
    EXPECT_EQ(std::string(sizeof(info.productName), 'P'), product);

    // A count beyond the table looks at the eight entries only.
    info.imageComponentCount = 0x7FFFFFFF;
    std::strcpy(info.imageComponent[7].name, "BTBL");
    std::strcpy(info.imageComponent[7].version, "3");
    EXPECT_EQ(0, fresh().getBootBlkVersion(&boot));
    EXPECT_EQ("3", boot);
}

// Schedules.
class ScheduleTest : public CtrlDataTest {
protected:
    // Bit 0x20 of info byte 2024 selects between the extended and the full schedule record. The
    // assignment replaces the whole byte, so other flags a test put there are lost, and fresh()
    // replaces data.
    void useExtendedForm(bool on) {
        infoBytes()[2024] = on ? 0x20 : 0;
        fresh();
    }
    // The record is stored as raw bytes, so its length is up to the test: 120 bytes for the
    // extended patrol-read form and 208 for the full one.
    void setPr(const std::vector<uint8_t>& record) { fw().records[VX_DCMD_CTRL_PR_GET_PROPERTIES] = record; }
    void setCc(const std::vector<uint8_t>& record) { fw().records[VX_DCMD_CTRL_CC_SCHED_GET_PROPERTIES] = record; }
    // The result is dereferenced without a check, so this is for use after the test has caused a
    // patrol-read write.
    const DcmdCall& lastPrSet() { return *fw().last(VX_DCMD_CTRL_PR_SET_PROPERTIES); }
};

// Covers both encodings of the excluded drives: a bit map in the extended record, and a counted
// list of 16-bit ids in the full record, where the count read from firmware must not lead past the
// list.
TEST_F(ScheduleTest, ExtendedExcludedListIsABitMapAndTheFullListIsBounded) {
    useExtendedForm(true);
    setPr(std::vector<uint8_t>(120, 0));
    ArrayList<uint16_t> ids;
    ids.add(3);
    ids.add(200);
    ASSERT_EQ(0, data->setPRSchedExcludedLdList(&ids));
    const DcmdCall& set = lastPrSet();
    ASSERT_EQ(120u, set.data.size());
    EXPECT_EQ(1, set.mbox[0]);
    // Byte 3 holds the number of ids and the bit map starts at byte 8. Id 3 is bit 3 of byte 8,
    // giving 0x08. Id 200 is 200 / 8 = 25 bytes further on, bit 0 of byte 33, giving 0x01.
    EXPECT_EQ(2, set.data[3]);
    EXPECT_EQ(0x08, set.data[8]);
    EXPECT_EQ(0x01, set.data[33]);
    // The record just written is served as the next reply, so the getter has to decode what the
    // setter encoded.
    setPr(set.data);
    ArrayList<uint16_t> back;
    ASSERT_EQ(0, data->getPRSchedExcludedLdList(&back));
    EXPECT_EQ((std::vector<uint16_t>{3, 200}), listOf(back));

    // The full forms hold 64 (patrol read) and 74 (consistency check) ids.
    useExtendedForm(false);
    std::vector<uint8_t> pr(208, 0), cc(168, 0);
    // Both count bytes claim 255 ids, far more than either list can hold, so the getters have to
    // stop at their own capacity.
    pr[3] = 255;
    cc[3] = 255;
    // Fills the 74 two-byte slots from byte 4 up to byte 151 with id 1. The patrol-read list ends
    // after 64 of them, at byte 131, so its getter would find plausible ids beyond the end if it
    // read on.
    for (size_t i = 4; i < 152; i += 2) pr[i] = cc[i] = 1;
    setPr(pr);
    setCc(cc);
    ArrayList<uint16_t> prIds, ccIds;
    ASSERT_EQ(0, data->getPRSchedExcludedLdList(&prIds));
    ASSERT_EQ(0, data->getCcSchedExcludedLdList(&ccIds));
    EXPECT_EQ(64, prIds.listCount());
    EXPECT_EQ(74, ccIds.listCount());

    // Both lists are tried at exactly their capacity and one above it. The consistency-check list
    // ends at 4 + 74 * 2 = 152, which is where the start time begins, so a 75th id would overwrite
    // it.
    struct Case {
        uint16_t entries;
        bool pr;
        int32_t status;
    } cases[] = {{64, true, 0}, {65, true, -1}, {74, false, 0}, {75, false, -1}};
    for (const Case& c : cases) {
        // Emptying the log makes the counts below belong to this row alone.
        fw().calls.clear();
        ArrayList<uint16_t> list;
        for (uint16_t i = 0; i < c.entries; ++i) list.add(i);
        // The consistency-check list goes in through the mode setter, with no start time and -1 as
        // the interval.
        int32_t status = c.pr ? data->setPRSchedExcludedLdList(&list) : data->setCcSchedMode(1, &list, nullptr, -1);
        EXPECT_EQ(c.status, status) << c.entries;
        size_t sets = fw().count(c.pr ? VX_DCMD_CTRL_PR_SET_PROPERTIES : VX_DCMD_CTRL_CC_SCHED_SET_PROPERTIES);
        // A list that is too long is refused as a whole: no shortened version is sent.
        EXPECT_EQ(c.status == 0 ? 1u : 0u, sets) << c.entries;
        if (c.status == 0 && !c.pr) {
            const DcmdCall& set = *fw().last(VX_DCMD_CTRL_CC_SCHED_SET_PROPERTIES);
            EXPECT_EQ(c.entries, set.data[3]);
            EXPECT_EQ(0, set.data[152]);  // the start time survives a full list
        }
    }
}

// The stored value is the number of seconds since 2000-01-01 00:00 local standard time. The same
// rows must hold in a zone without daylight saving and in one with it.
TEST_F(ScheduleTest, StartTimesCountFromTwoThousandLocalStandardTime) {
    for (const char* zone : {"UTC", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        // The zone is set before the object is built and stays until the end of this pass of the
        // loop, so both the base time and the conversions use it.
        ZoneScope tz(zone);
        useExtendedForm(false);
        setPr(std::vector<uint8_t>(208, 0));
        // Years count from 1900 and months from 0, as in struct tm. The second row is one second
        // before the base and must be refused with -2. In the last row, January to June 2000 have
        // 31 + 29 + 31 + 30 + 31 + 30 = 182 days.
        struct Case {
            int year, mon, mday, hour, min, sec;
            int32_t status;
            uint32_t stored;
        } cases[] = {
            {100, 0, 1, 0, 0, 0, 0, 0},
            {99, 11, 31, 23, 59, 59, -2, 0},
            {100, 0, 2, 1, 0, 1, 0, 86400 + 3601},
            // Midsummer: the daylight-saving flag of the caller does not count.
            {100, 6, 1, 0, 0, 0, 0, 182u * 86400},
        };
        for (const Case& c : cases) {
            fw().calls.clear();
            struct tm t;
            std::memset(&t, 0, sizeof(t));
            t.tm_year = c.year;
            t.tm_mon = c.mon;
            t.tm_mday = c.mday;
            t.tm_hour = c.hour;
            t.tm_min = c.min;
            t.tm_sec = c.sec;
            // Set to 1 on purpose, even for the January rows. If the setter believed the flag in
            // the second zone, midnight on 1 July would be stored 3600 seconds too low.
            t.tm_isdst = 1;
            EXPECT_EQ(c.status, data->setPrStartTime(&t)) << zone << " " << c.mday;
            if (c.status != 0) {
                // A refused time must not reach the firmware, and there is no stored value to
                // compare for that row.
                EXPECT_EQ(0u, fw().count(VX_DCMD_CTRL_PR_SET_PROPERTIES));
                continue;
            }
            uint32_t stored;
            // In the full patrol-read record the start time is the four bytes at offset 196. They
            // are copied out because the vector's bytes are not a uint32_t object.
            std::memcpy(&stored, lastPrSet().data.data() + 196, 4);
            EXPECT_EQ(c.stored, stored) << zone << " " << c.mday;
        }
        // A missing time gives -1, distinct from the -2 for a time before 2000.
        EXPECT_EQ(-1, data->setPrStartTime(nullptr));
    }
}

// Reads back a start time that falls in summer. The answer must show the standard-time hour that
// was stored, not the clock time with daylight saving added.
TEST_F(ScheduleTest, CcStartTimeInsideDaylightSavingIsOneShiftEarlier) {
    for (const char* zone : {"UTC", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        ZoneScope tz(zone);
        std::vector<uint8_t> cc(168, 0);
        uint32_t stored = 182u * 86400 + 12 * 3600;  // 2000-07-01 12:00 standard time
        std::memcpy(cc.data() + 152, &stored, 4);
        setCc(cc);
        useExtendedForm(false);
        struct tm t;
        ASSERT_EQ(0, data->getCcSchedStartTime(&t));
        // Computes the expected hour independently. In the second zone this moment shows as 13:00
        // local summer time, shift is 1, and the getter must answer 12. In UTC the shift is 0 and
        // the hour is 12 directly.
        time_t plain = AdapterDataMfi::y2kTime() + stored;
        struct tm local;
        localtime_r(&plain, &local);
        // tm_isdst may also be negative when the library does not know, so it is compared with 1
        // and not used as a truth value.
        int shift = local.tm_isdst == 1 ? 1 : 0;
        // Makes sure the zone really took effect. Without daylight saving in the second pass, the
        // hour check below would hold without testing the correction.
        EXPECT_EQ(std::string(zone) == "UTC" ? 0 : 1, shift);
        EXPECT_EQ(local.tm_hour - shift, t.tm_hour) << zone;
        EXPECT_EQ(6, t.tm_mon);
        EXPECT_EQ(1, t.tm_mday);
    }
}

// Walks through the schedule settings on one object, then replaces the status replies and failures
// under it, so the order of the steps matters.
TEST_F(ScheduleTest, CcScheduleSettingsAndStatusAnswers) {
    // This byte is where the 64 expected further down, after switching to mode 2, comes from.
    infoBytes()[1343] = 64;
    useExtendedForm(false);
    std::vector<uint8_t> cc(168, 0);
    cc[1] = 7;
    setCc(cc);
    ASSERT_EQ(0, data->setCcScExecDelay(0));
    uint32_t delay = 0;
    ASSERT_EQ(0, data->getCcSchedExecDelay(&delay));
    // A delay of 0 is accepted but reads back as 0xFFFFFFFF, not as 0.
    EXPECT_EQ(0xFFFFFFFFu, delay);
    ASSERT_EQ(0, data->setCcSchedMode(1, nullptr, nullptr, -1));
    // Mode 1 leaves byte 1 of the schedule at the 7 the firmware reported; mode 2 below replaces
    // it with 64 from info byte 1343.
    EXPECT_EQ(7, fw().last(VX_DCMD_CTRL_CC_SCHED_SET_PROPERTIES)->data[1]);
    ASSERT_EQ(0, data->setCcSchedMode(2, nullptr, nullptr, 3600));
    const DcmdCall& set = *fw().last(VX_DCMD_CTRL_CC_SCHED_SET_PROPERTIES);
    EXPECT_EQ(2, set.data[0]);
    EXPECT_EQ(64, set.data[1]);
    uint32_t interval;
    // The interval is the four bytes at offset 156, directly after the start time at 152.
    std::memcpy(&interval, set.data.data() + 156, 4);
    EXPECT_EQ(3600u, interval);

    // A start before 2000 is refused here too, and nothing is sent.
    ZoneScope tz("UTC");
    struct tm early;
    std::memset(&early, 0, sizeof(early));
    early.tm_year = 99;
    early.tm_mday = 1;
    // Earlier steps have already sent schedule writes, so the check compares with this count
    // instead of expecting zero.
    size_t before = fw().count(VX_DCMD_CTRL_CC_SCHED_SET_PROPERTIES);
    EXPECT_EQ(-2, data->setCcSchedMode(1, nullptr, &early, -1));
    EXPECT_EQ(before, fw().count(VX_DCMD_CTRL_CC_SCHED_SET_PROPERTIES));

    // Status answers, and the fixed answers on failure.
    fw().records[VX_DCMD_CTRL_PR_GET_STATUS] = {5, 0, 0, 0, 1, 9};
    EXPECT_EQ(1, data->getPrState());
    EXPECT_EQ(5, data->getPrNumIteration());
    EXPECT_EQ(0, data->getPrNumPdComplete());
    fw().records[VX_DCMD_CTRL_PR_GET_STATUS] = {5, 0, 0, 0, 2, 9};
    EXPECT_EQ(9, data->getPrNumPdComplete());
    // These getters return the value itself, so a failed read has no separate status. It shows up
    // as state 3 and as 0 iterations.
    fw().failures[VX_DCMD_CTRL_PR_GET_STATUS] = 4;
    EXPECT_EQ(3, data->getPrState());
    EXPECT_EQ(0, data->getPrNumIteration());
    // Which failure occurs matters here: status 2 on the schedule read means the schedule is not
    // supported, while status 4 still answers that it is.
    fw().failures[VX_DCMD_CTRL_CC_SCHED_GET_PROPERTIES] = 2;
    EXPECT_EQ(0, data->ccSchedSupported());
    fw().failures[VX_DCMD_CTRL_CC_SCHED_GET_PROPERTIES] = 4;
    EXPECT_EQ(1, data->ccSchedSupported());
}

// Setting patrol read for SSDs first looks at bit 0x40 of the controller properties. With the bit
// clear the call gives -1; with it set, bit 0x01 is added to the flags already in the record, 0x02
// | 0x01 = 0x03.
TEST_F(ScheduleTest, SsdPatrolReadNeedsItsPropertyBitAndKeepsTheOtherFlags) {
    VX_CTLR_PROP props;
    std::memset(&props, 0, sizeof(props));
    fw().set(VX_DCMD_CTRL_PROPERTIES_GET, props);
    useExtendedForm(false);
    std::vector<uint8_t> pr(208, 0);
    pr[2] = 0x02;
    setPr(pr);
    EXPECT_EQ(-1, data->setSSDPrStatus(1));
    props.flags32[0] = 0x40;
    // The changed properties are registered without building a new object. The second call
    // succeeds only if it reads them again.
    fw().set(VX_DCMD_CTRL_PROPERTIES_GET, props);
    ASSERT_EQ(0, data->setSSDPrStatus(1));
    EXPECT_EQ(0x03, lastPrSet().data[2]);
    EXPECT_EQ(2u, fw().count(VX_DCMD_CTRL_PROPERTIES_GET));  // read afresh each time
}

// Capabilities and limits.
TEST_F(CtrlDataTest, RaidLevelsStripSizesAndSpanLimits) {
    infoBytes()[1500] = 0x03;
    infoBytes()[1501] = 0x00;
    // Bytes 1512 and 1513 are the smallest and largest strip size code, both inclusive: 3 and 7
    // give five entries.
    infoBytes()[1512] = 3;
    infoBytes()[1513] = 7;
    ArrayList<uint8_t>* levels = nullptr;
    ArrayList<uint8_t>* strips = nullptr;
    ASSERT_EQ(0, fresh().getSupportedRaidLevels(&levels));
    ASSERT_EQ(0, data->getValidStrpSzLst(&strips));
    // The getters hand over newly made lists that the caller has to delete, so they are put under
    // owners at once. The raw pointers remain in use for reading.
    std::unique_ptr<ArrayList<uint8_t>> ownLevels(levels), ownStrips(strips);
    std::vector<int> l, s;
    for (uint16_t i = 0; i < levels->listCount(); ++i) l.push_back(levels->get(i));
    for (uint16_t i = 0; i < strips->listCount(); ++i) s.push_back(strips->get(i));
    // Two flag bits produce three levels: 36 is reported along with 0 and 1.
    EXPECT_EQ((std::vector<int>{0, 1, 36}), l);
    EXPECT_EQ((std::vector<int>{3, 4, 5, 6, 7}), s);

    // The minimum is now 8 and the maximum still 7. The getter must succeed with an empty list
    // rather than fail or loop.
    infoBytes()[1512] = 8;
    ASSERT_EQ(0, fresh().getValidStrpSzLst(&strips));
    ownStrips.reset(strips);
    EXPECT_EQ(0, strips->listCount());

    // Limit fields: level k at 1888 + 2k, minimum in bits 0-3, maximum in bits 4-11.
    for (int k = 0; k <= 9; ++k) putU16(1888 + 2 * k, static_cast<uint16_t>(((0x10 + k) << 4) | (4 + k % 4)));
    infoBytes()[1340] = 32;
    infoBytes()[1341] = 8;
    fw().records[VX_DCMD_CTRL_OEM_INFO_GET] = {0};
    // The level number is not the index k of the limit field: level 5 reads k = 2, level 17 k = 3,
    // level 6 k = 4 and level 35 k = 8, while 36 shares k = 0 with level 0. Levels 32 to 34 answer
    // 32 as the maximum, the value placed in info byte 1340. Level 2 is unknown and gives -1.
    struct Case {
        uint8_t level;
        int32_t status;
        uint8_t min, max;
    } cases[] = {
        {0, 0, 4, 0x10}, {36, 0, 4, 0x10}, {1, 0, 5, 0x11}, {5, 0, 6, 0x12},  {17, 0, 7, 0x13}, {6, 0, 4, 0x14},
        {32, 0, 2, 32},  {33, 0, 3, 32},   {34, 0, 3, 32},  {35, 0, 4, 0x18}, {2, -1, 0, 0},
    };
    AdapterDataMfi& d = fresh();
    for (const Case& c : cases) {
        uint8_t min = 0, max = 0;
        EXPECT_EQ(c.status, d.getMinPdPerSpan(&min, c.level)) << int(c.level);
        EXPECT_EQ(c.status, d.getMaxPdPerSpan(&max, c.level)) << int(c.level);
        if (c.status != 0) continue;
        EXPECT_EQ(c.min, min) << int(c.level);
        EXPECT_EQ(c.max, max) << int(c.level);
    }

    // PRL 11: RAID 1 from 1904; RAID 10 on OEM 2 divides 1906 by the span count, which may be 0.
    infoBytes()[1501] = 0x04;
    // 0x400 does not fit in the eight bits used for the maximum above, so this read must take a
    // wider field: 0x4000 >> 4 = 0x400, divided by the 8 spans gives 128.
    putU16(1906, 0x400 << 4);
    fw().records[VX_DCMD_CTRL_OEM_INFO_GET] = {2};
    uint8_t max = 0, min = 0;
    ASSERT_EQ(0, fresh().getMaxPdPerSpan(&max, 1));
    EXPECT_EQ(0x18, max);
    ASSERT_EQ(0, data->getMaxPdPerSpan(&max, 32));
    EXPECT_EQ(0x400 / 8, max);
    ASSERT_EQ(0, data->getMinPdPerSpan(&min, 34));
    // With the PRL 11 bit set the minimum for level 34 is 4; the table above expects 3 without it.
    EXPECT_EQ(4, min);
    infoBytes()[1341] = 0;
    // A span count of 0 from the firmware must end in -1, not in a division by zero.
    EXPECT_EQ(-1, fresh().getMaxPdPerSpan(&max, 32));

    uint8_t spans = 0;
    // The count goes back to 8 after the zero case. Level 1 is limited to one span until bit 0x10
    // of byte 1958 is set, and from then on it gets the controller's span count.
    infoBytes()[1341] = 8;
    ASSERT_EQ(0, fresh().getMaxSpanCount(&spans, 1));
    EXPECT_EQ(1, spans);
    infoBytes()[1958] = 0x10;
    ASSERT_EQ(0, fresh().getMaxSpanCount(&spans, 1));
    EXPECT_EQ(8, spans);
}

// Checks how raw default bytes become answers, when the firmware is asked about allowed
// operations, and how the shutdown and restart commands differ.
TEST_F(CtrlDataTest, DefaultPoliciesAndConfigurationChecks) {
    VX_MFC_DEFAULTS mfc;
    std::memset(&mfc, 0, sizeof(mfc));
    uint8_t* m = reinterpret_cast<uint8_t*>(&mfc);
    for (uint8_t raw : {0, 1, 2}) {
        m[15] = raw;
        m[49] = static_cast<uint8_t>(raw + 5);
        fw().set(VX_DCMD_CTRL_MFC_DEFAULTS_GET, mfc);
        uint8_t cache = 9, certification = 0;
        ASSERT_EQ(0, fresh().getDefaultCachePolicy(&cache));
        ASSERT_EQ(0, data->getDiskCertificationPolicy(&certification));
        // The cache policy is translated: raw 1 becomes 0, while raw 0 and 2 become 1. The
        // certification byte at 49 is passed through unchanged, so it answers 5, 6 and 7.
        EXPECT_EQ(raw == 1 ? 0 : 1, cache) << int(raw);
        EXPECT_EQ(raw + 5, certification);
    }
    for (uint8_t oem : {7, 8}) {
        fw().records[VX_DCMD_CTRL_OEM_INFO_GET] = {oem};
        uint8_t policy = 9;
        ASSERT_EQ(0, fresh().getDefaultDiskCachePolicy(&policy));
        // This default depends on the OEM id alone here: OEM 7 gets 2 and OEM 8 gets 0.
        EXPECT_EQ(oem == 7 ? 2 : 0, policy);
    }

    uint8_t allowed = 0;
    ASSERT_EQ(0, fresh().isClearConfigAllowed(&allowed));
    EXPECT_EQ(1, allowed);
    // Without bit 0x40 in info byte 1506 the firmware does not offer the check. The answer is then
    // yes, and no command is sent to find out.
    EXPECT_EQ(0u, fw().count(VX_DCMD_CFG_ALLOWED_OPS_GET));
    infoBytes()[1506] = 0x40;
    // Only the lowest bit of the reply is set. It permits adding a configuration and says nothing
    // for clearing one, so the two answers differ.
    fw().records[VX_DCMD_CFG_ALLOWED_OPS_GET] = {0x01, 0, 0, 0};
    ASSERT_EQ(0, fresh().isClearConfigAllowed(&allowed));
    EXPECT_EQ(0, allowed);
    ASSERT_EQ(0, data->isAddConfigAllowed(&allowed));
    EXPECT_EQ(1, allowed);

    infoBytes()[1501] = 0x01;
    uint8_t srl = 9;
    ASSERT_EQ(0, fresh().isSRL03Supported(&srl));
    EXPECT_EQ(0, srl);

    ASSERT_EQ(0, data->adpShutDown(1));
    ASSERT_EQ(0, data->adpRestart(1));
    // Shutdown and restart share one opcode and are told apart by the mailbox: shutdown passes its
    // argument in byte 0, while restart leaves byte 0 at 0 and sets byte 1.
    ASSERT_EQ(2u, fw().count(VX_DCMD_CTRL_SHUTDOWN));
    EXPECT_EQ(1, fw().calls[fw().calls.size() - 2].mbox[0]);
    EXPECT_EQ(0, fw().calls.back().mbox[0]);
    EXPECT_EQ(1, fw().calls.back().mbox[1]);
}

// Every capability flag reads its own bit: each row set alone answers 1, all clear answers 0.
TEST_F(CtrlDataTest, CapabilityFlagTable) {
    using Flag = int32_t (AdapterDataMfi::*)(uint8_t*);
    // A row names a member function, the info byte it depends on and the bit within it. A new flag
    // with the same signature can be covered by adding a row.
    struct Row {
        const char* name;
        Flag flag;
        uint16_t byte;
        uint8_t mask;
    } rows[] = {
        {"isAllowMixInLd", &AdapterDataMfi::isAllowMixInLd, 1520, 0x08},
        {"isAllowHDDSSDMix", &AdapterDataMfi::isAllowHDDSSDMix, 1520, 0x40},
        {"isAllowSSDMixInLd", &AdapterDataMfi::isAllowSSDMixInLd, 1520, 0x20},
        {"isGen2Card", &AdapterDataMfi::isGen2Card, 1507, 0x08},
        {"isPRL11Supported", &AdapterDataMfi::isPRL11Supported, 1501, 0x04},
        {"isPRL11Supported (second bit)", &AdapterDataMfi::isPRL11Supported, 1501, 0x08},
        {"isNewFrnCfgAPISupported", &AdapterDataMfi::isNewFrnCfgAPISupported, 1506, 0x10},
        {"isEnclEnumSupported", &AdapterDataMfi::isEnclEnumSupported, 1506, 0x20},
        {"isDskCachePlChnglb", &AdapterDataMfi::isDskCachePlChnglb, 1508, 0x10},
        {"isExpanderPresent", &AdapterDataMfi::isExpanderPresent, 1456, 0x80},
        {"isAlarmPresent", &AdapterDataMfi::isAlarmPresent, 1456, 0x02},
        {"moreThan8Phys", &AdapterDataMfi::moreThan8Phys, 1506, 0x04},
        {"moreThan16Phys", &AdapterDataMfi::moreThan16Phys, 2027, 0x04},
        {"doesFWSupportAllowedOpValdation", &AdapterDataMfi::doesFWSupportAllowedOpValdation, 1506, 0x40},
        {"isEnclPartnerDevIdSupported", &AdapterDataMfi::isEnclPartnerDevIdSupported, 1507, 0x01},
        {"isLockKeyAssigned", &AdapterDataMfi::isLockKeyAssigned, 1528, 0x02},
        {"isLockKeyFailed", &AdapterDataMfi::isLockKeyFailed, 1528, 0x04},
        {"isSecurityEnabled", &AdapterDataMfi::isSecurityEnabled, 1507, 0x04},
        {"isOCEwithNoDriveAdditionSupported", &AdapterDataMfi::isOCEwithNoDriveAdditionSupported, 1507, 0x10},
        {"isEKMSupported", &AdapterDataMfi::isEKMSupported, 1507, 0x20},
        {"isBBMSupported", &AdapterDataMfi::isBBMSupported, 1509, 0x02},
        {"isPowerStateSupported", &AdapterDataMfi::isPowerStateSupported, 1517, 0x01},
        {"isSpinUprequiredForCfg", &AdapterDataMfi::isSpinUprequiredForCfg, 1517, 0x02},
        {"isSnapshotSupported", &AdapterDataMfi::isSnapshotSupported, 1507, 0x40},
        {"islockKeyRebootRequired", &AdapterDataMfi::islockKeyRebootRequired, 1528, 0x40},
    };
    for (const Row& r : rows) {
        // Clearing the whole record makes the row's bit the only one set, so a getter that looks
        // at another byte answers 0 and fails.
        std::memset(&info, 0, sizeof(info));
        uint8_t out = 9;
        // The outer parentheses are needed because a call binds more tightly than the
        // pointer-to-member operator.
        ASSERT_EQ(0, (fresh().*r.flag)(&out)) << r.name;
        EXPECT_EQ(0, out) << r.name;
        infoBytes()[r.byte] = r.mask;
        ASSERT_EQ(0, (fresh().*r.flag)(&out)) << r.name;
        EXPECT_EQ(1, out) << r.name;
        // The other bits of the byte do not count (both PRL 11 bits do).
        uint8_t reads = r.flag == &AdapterDataMfi::isPRL11Supported ? 0x0C : r.mask;
        infoBytes()[r.byte] = static_cast<uint8_t>(~reads);
        ASSERT_EQ(0, (fresh().*r.flag)(&out)) << r.name;
        EXPECT_EQ(0, out) << r.name;
    }
    // A failed info read leaves the answer untouched and passes the status on.
    fw().failures[VX_DCMD_CTRL_GET_INFO] = 4;
    for (const Row& r : rows) {
        uint8_t out = 9;
        EXPECT_EQ(4, (fresh().*r.flag)(&out)) << r.name;
        EXPECT_EQ(9, out) << r.name;
    }
}

// Wiring.
TEST_F(CtrlDataTest, WiringTablesAreBoundedByTheirRecords) {
    VX_SAS_MUX_INFO mux = {255, {1, 0, 2, 3}};
    VX_SAS_CONNECTORS conn;
    std::memset(&conn, 0, sizeof(conn));
    conn.count = 200;
    conn.connector[7].location = 4;
    std::memset(conn.connector[7].name, 'C', sizeof(conn.connector[7].name));
    VX_SAS_PHY_CONNECTIONS phys;
    std::memset(&phys, 0, sizeof(phys));
    phys.count = 1000;
    phys.phy[23].connectorIndex = 0xFF;
    // The port word packs three fields: the port number 9 from bit 11, the valid bit at 17 and the
    // link speed code 4 from bit 18.
    phys.phy[5].port = (9u << 11) | (1u << 17) | (4u << 18);
    phys.phy[5].sasAddressHigh = 0x50000000;
    phys.phy[5].sasAddressLow = 0x12345678;
    fw().set(VX_DCMD_SAS_CONFIG_MUX_GET, mux);
    fw().set(VX_DCMD_SAS_CONFIG_GET_CONNECTORS, conn);
    fw().set(VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS, phys);
    AdapterDataMfi& d = fresh();

    uint8_t count = 0, mode = 0;
    ASSERT_EQ(0, d.getMuxCount(&count));
    EXPECT_EQ(4, count);
    EXPECT_EQ(0, d.getMuxMode(&mode, 3));
    EXPECT_EQ(3, mode);
    EXPECT_EQ(-1, d.getMuxMode(&mode, 4));
    // Ending an update succeeds without a preceding change, and then sends nothing.
    EXPECT_EQ(0, d.endMuxModeUpdate());  // nothing staged
    EXPECT_EQ(0u, fw().count(VX_DCMD_SAS_CONFIG_MUX_SET));
    // The arguments are the mode and then the mux index. Index 4 is past the four entries, mux 1
    // is fixed because its mode is 0, and the next call shows that mode 0 cannot be chosen for a
    // changeable mux either.
    EXPECT_EQ(-1, d.setMuxMode(2, 4));
    EXPECT_EQ(-1, d.setMuxMode(2, 1));  // a fixed mux
    EXPECT_EQ(-1, d.setMuxMode(0, 0));
    ASSERT_EQ(0, d.setMuxMode(2, 0));
    ASSERT_EQ(0, d.endMuxModeUpdate());
    ASSERT_EQ(1u, fw().count(VX_DCMD_SAS_CONFIG_MUX_SET));
    // The write carries the record as the firmware gave it, including the count of 255; the limit
    // of 4 applies to the answers, not to the stored byte.
    EXPECT_EQ((std::vector<uint8_t>{255, 2, 0, 2, 3}), fw().last(VX_DCMD_SAS_CONFIG_MUX_SET)->data);

    std::string name = "x";
    uint8_t location = 0;
    ASSERT_EQ(0, d.getConnectorCount(&count));
    EXPECT_EQ(8, count);
    ASSERT_EQ(0, d.getConnectorName(7, &name));
    // The name fills all 16 bytes without a terminating zero, so the getter must stop at the end
    // of the field.
    EXPECT_EQ(std::string(16, 'C'), name);
    ASSERT_EQ(0, d.getConnectorLocation(7, &location));
    EXPECT_EQ(4, location);
    EXPECT_EQ(-1, d.getConnectorName(8, &name));
    // A refused index empties the text, unlike the component version getter, which leaves the
    // caller's text alone.
    EXPECT_EQ("", name);
    EXPECT_EQ(-1, d.getConnectorLocation(8, &location));

    uint32_t phyCount = 0, port = 0, valid = 0, speed = 0;
    uint64_t address = 0;
    uint8_t disabled = 0;
    ASSERT_EQ(0, d.getPhyCount(&phyCount));
    EXPECT_EQ(24u, phyCount);
    ASSERT_EQ(0, d.isPhyDisable(23, &disabled));
    // A connector index of 0xFF marks the phy as disabled. Phy 23 is the last one the record
    // holds, and 24 is refused.
    EXPECT_EQ(1, disabled);
    EXPECT_EQ(-1, d.isPhyDisable(24, &disabled));
    ASSERT_EQ(0, d.getSASPortNumber(5, &port));
    ASSERT_EQ(0, d.getSASPortNumberValid(5, &valid));
    ASSERT_EQ(0, d.getLinkSpeed(5, &speed));
    ASSERT_EQ(0, d.getSASAddress(5, &address));
    EXPECT_EQ(9u, port);
    EXPECT_EQ(1u, valid);
    EXPECT_EQ(4u, speed);
    // The address is put together from two 32-bit halves, with the high half in the upper bits.
    EXPECT_EQ(0x5000000012345678ull, address);
    // All the phy questions above were answered from a single read of the table.
    EXPECT_EQ(1u, fw().count(VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS));

    VX_PCIE_LANE_CONNECTIONS lanes;
    std::memset(&lanes, 0, sizeof(lanes));
    lanes.count = 3;
    lanes.lane[2][0] = 0xAB;
    fw().set(VX_DCMD_PCIE_GET_LANE_CONNECTIONS, lanes);
    uint8_t lane[16] = {};
    ASSERT_EQ(0, d.getLaneConnectionInfo(lane, 2));
    EXPECT_EQ(0xAB, lane[0]);
    // The marker shows whether the buffer is written. Lane index 3 is past the count of 3: the
    // call succeeds and leaves the buffer untouched.
    lane[0] = 0x11;
    ASSERT_EQ(0, d.getLaneConnectionInfo(lane, 3));
    EXPECT_EQ(0x11, lane[0]);
    // Now the count would allow index 200, so the size of the record itself has to stop the copy.
    lanes.count = 0xFFFFFFFF;
    fw().set(VX_DCMD_PCIE_GET_LANE_CONNECTIONS, lanes);
    ASSERT_EQ(0, d.getLaneConnectionInfo(lane, 200));
    EXPECT_EQ(0x11, lane[0]);

    // Without entries past the counted ones: a second controller says 2 phys.
    phys.count = 2;
    fw().set(VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS, phys);
    // The record has room for phy 5, but the controller reports just 2 phys, so the reported count
    // is also a limit.
    EXPECT_EQ(-1, fresh().getConnectorIndex(5, &location));
}

// Checks the request built for a phy's error page and the place in the reply from which the page
// is copied.
TEST_F(CtrlDataTest, PhyErrorPageSplitsThePhysIntoTwoHalves) {
    VX_SAS_PHY_CONNECTIONS phys;
    std::memset(&phys, 0, sizeof(phys));
    phys.count = 12;
    fw().set(VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS, phys);
    // The reply writes each byte's own index from byte 31 on, where the page follows the request
    // header. The copied page must therefore run from 31 to 58.
    fw().handlers[VX_DCMD_SAS_CONFIG_PAGE] = [](const DcmdCall& call, uint8_t* buffer) {
        for (size_t i = 31; i < call.length; ++i) buffer[i] = static_cast<uint8_t>(i);
        return 0;
    };
    AdapterDataMfi& d = fresh();
    // Phy 9 goes out as address 1 with the upper mark, and phy 7 as address 7 without it, so 8 is
    // subtracted and the split is not at half of the 12 phys. The MPI2 form sends phy 11
    // unchanged, with the flag in byte 1 instead.
    struct Case {
        uint8_t phy;
        bool mpi2;
        uint32_t address;
        uint8_t upper, flag;
    } cases[] = {{9, false, 1, 1, 0}, {7, false, 7, 0, 0}, {11, true, 11, 0, 1}};
    for (const Case& c : cases) {
        uint8_t page[28] = {};
        ASSERT_EQ(0, c.mpi2 ? d.getConfigPageInfoMPI2(c.phy, page) : d.getConfigPageInfo(c.phy, page));
        const DcmdCall& sent = *fw().last(VX_DCMD_SAS_CONFIG_PAGE);
        // 59 bytes are the 31-byte header plus the 28-byte page.
        ASSERT_EQ(59u, sent.length);
        uint32_t address;
        std::memcpy(&address, sent.data.data() + 24, 4);
        EXPECT_EQ(c.address, address) << int(c.phy);
        EXPECT_EQ(c.upper, sent.data[28]) << int(c.phy);
        EXPECT_EQ(c.flag, sent.data[1]) << int(c.phy);
        EXPECT_EQ(1, sent.data[0]);
        EXPECT_EQ(28, sent.data[4]);
        EXPECT_EQ(0x13, sent.data[6]);
        EXPECT_EQ(1, sent.data[22]);
        EXPECT_EQ(15, sent.data[23]);
        EXPECT_EQ(31, page[0]);
        EXPECT_EQ(58, page[27]);
    }
    // Phy 12 is one past the last and the second call has no buffer; both must be refused before
    // anything is sent.
    size_t before = fw().count(VX_DCMD_SAS_CONFIG_PAGE);
    uint8_t page[28];
    EXPECT_EQ(-1, d.getConfigPageInfo(12, page));
    EXPECT_EQ(-1, d.getConfigPageInfo(0, nullptr));
    EXPECT_EQ(before, fw().count(VX_DCMD_SAS_CONFIG_PAGE));
}

// The first read asks for a page with room for one entry. Its reply tells the real number of
// entries, and if there are more, a second and longer read fetches the page whole.
TEST_F(CtrlDataTest, ManufacturingPageWithSeveralEntriesIsReadTwice) {
    fw().handlers[VX_DCMD_SAS_CONFIG_PAGE] = [](const DcmdCall& call, uint8_t* buffer) {
        // The entry count sits at offset 24 of the page. It is 3 only for the first request,
        // recognised by its page length of 48.
        buffer[31 + 24] = call.data[21] == 48 ? 3 : 0;
        // Marks the last byte of a reply so the test can see that the copy reaches the end. The
        // condition keeps the mark from replacing the entry count.
        if (call.length > 31 + 24 + 1) buffer[call.length - 1] = 0xEE;
        return 0;
    };
    std::vector<uint8_t> pageData;
    ASSERT_EQ(0, data->readManufacturingPage(9, 8, 0, 1, &pageData));
    ASSERT_EQ(2u, fw().count(VX_DCMD_SAS_CONFIG_PAGE));
    // The log is indexed from 0, so this also requires that no other command goes out before the
    // two page reads.
    EXPECT_EQ(79u, fw().calls[0].length);
    EXPECT_EQ(6, fw().calls[0].data[0]);
    EXPECT_EQ(119u, fw().calls[1].length);
    // A page takes 28 + 20 * n bytes: 48 for one entry and 88 for three. With the 31-byte header
    // the second request is 119 bytes long.
    EXPECT_EQ(88, fw().calls[1].data[21]);
    ASSERT_EQ(88u, pageData.size());
    EXPECT_EQ(0xEE, pageData.back());

    // More entries than the one-byte page length can count are refused.
    fw().handlers[VX_DCMD_SAS_CONFIG_PAGE] = [](const DcmdCall&, uint8_t* buffer) {
        // 12 entries would need 28 + 20 * 12 = 268 bytes, more than the 255 that fit in the length
        // byte.
        buffer[31 + 24] = 12;
        return 0;
    };
    EXPECT_EQ(-1, data->readManufacturingPage(9, 8, 0, 0, &pageData));
    EXPECT_EQ(-1, data->readManufacturingPage(9, 7, 0, 0, &pageData));
    uint8_t big[256] = {};
    // 256 would become 0 in the one-byte length, so the write is refused. The 48-byte write below
    // is sent as 31 + 48 = 79 bytes.
    EXPECT_EQ(-1, data->writeManufacturingPage(9, 0, 8, 0, 0, big, sizeof(big)));
    EXPECT_EQ(0, data->writeManufacturingPage(9, 0, 8, 0, 0, big, 48));
    EXPECT_EQ(79u, fw().last(VX_DCMD_SAS_CONFIG_PAGE)->length);
}

// An all-zero info record gives the default of 16 drives per array and 0 partitions. Byte 1928
// supplies the partition count until byte 1929 is nonzero, after which 2 is answered instead of 4.
TEST_F(CtrlDataTest, DdfAndArrayLimits) {
    uint8_t perArray = 0, partitions = 9;
    ASSERT_EQ(0, fresh().getMaxLdPerArray(&perArray));
    ASSERT_EQ(0, data->getPartitionsInDDF(&partitions));
    EXPECT_EQ(16, perArray);
    EXPECT_EQ(0, partitions);
    infoBytes()[1928] = 4;
    ASSERT_EQ(0, fresh().getPartitionsInDDF(&partitions));
    EXPECT_EQ(4, partitions);
    infoBytes()[1929] = 2;
    ASSERT_EQ(0, fresh().getPartitionsInDDF(&partitions));
    EXPECT_EQ(2, partitions);
}

// Lock keys.
TEST_F(CtrlDataTest, LockKeyRecordsAreByteExact) {
    ASSERT_EQ(0, data->createLockKey("Secret-Key-1", "", "id-7", 0));
    const DcmdCall& create = *fw().last(VX_DCMD_CTRL_LOCK_KEY_CREATE);
    ASSERT_EQ(364u, create.data.size());
    std::vector<uint8_t> expected(364, 0);
    std::memcpy(expected.data(), "Secret-Key-1", 12);
    // The key id begins after the first two fields, at 36 + 72 = 108.
    std::memcpy(expected.data() + 108, "id-7", 4);
    EXPECT_EQ(expected, create.data);
    EXPECT_EQ(0, create.mbox[0]);

    ASSERT_EQ(0, data->createLockKeyUseEKMS(16));
    // With an external key the record carries no key material: it is all zeros, and the flag
    // travels in the mailbox.
    EXPECT_EQ(std::vector<uint8_t>(364, 0), fw().last(VX_DCMD_CTRL_LOCK_KEY_CREATE)->data);
    EXPECT_EQ(16, fw().last(VX_DCMD_CTRL_LOCK_KEY_CREATE)->mbox[0]);

    ASSERT_EQ(0, data->verifyLockKey("Old-Key", 0));
    // Verify and rekey use a shorter record of 104 bytes, with the key at its start.
    std::vector<uint8_t> key(104, 0);
    std::memcpy(key.data(), "Old-Key", 7);
    EXPECT_EQ(key, fw().last(VX_DCMD_CTRL_LOCK_KEY_VERIFY)->data);
    ASSERT_EQ(0, data->rekeyLock("Old-Key"));
    EXPECT_EQ(key, fw().last(VX_DCMD_CTRL_LOCK_KEY_REKEY)->data);
    ASSERT_EQ(0, data->RekeyLockKeyinEKMS());
    EXPECT_EQ(std::vector<uint8_t>(104, 0), fw().last(VX_DCMD_CTRL_LOCK_KEY_REKEY)->data);

    // Texts longer than their fields are refused before anything is sent; a 256-byte key id
    // fills its field.
    size_t before = fw().calls.size();
    // The key and pass phrase fields keep room for a terminating zero, so 36 characters are too
    // many for a 36-byte field and 72 for a 72-byte one. The key id needs no such zero and is
    // refused from 257 on.
    EXPECT_EQ(-1, data->createLockKey(std::string(36, 'k'), "", "", 0));
    EXPECT_EQ(-1, data->createLockKey("k", std::string(72, 'p'), "", 0));
    EXPECT_EQ(-1, data->createLockKey("k", "", std::string(257, 'i'), 0));
    EXPECT_EQ(-1, data->verifyLockKey(std::string(36, 'k'), 0));
    EXPECT_EQ(before, fw().calls.size());
    ASSERT_EQ(0, data->createLockKey(std::string(35, 'k'), std::string(71, 'p'), std::string(256, 'i'), 4));
    const std::vector<uint8_t>& full = fw().last(VX_DCMD_CTRL_LOCK_KEY_CREATE)->data;
    // The longest accepted texts leave a zero in the last byte of the key field at 35 and of the
    // pass phrase field at 107, while the key id runs up to the record's last byte, 363.
    EXPECT_EQ(0, full[35]);
    EXPECT_EQ(0, full[107]);
    EXPECT_EQ('i', full[363]);

    // A suggested key may fill all 256 bytes with no terminating zero, and must come back at
    // exactly that length.
    fw().records[VX_DCMD_CTRL_LOCK_KEY_SUGGEST] = std::vector<uint8_t>(256, 'S');
    std::string suggested;
    ASSERT_EQ(0, data->getSuggestedSecurityKey(&suggested));
    EXPECT_EQ(std::string(256, 'S'), suggested);
}

TEST_F(CtrlDataTest, KeyStateAnswers) {
    // Bit 0x02 says a key is assigned and 0x04 that it failed. The answer is 0 just for the row
    // with an assigned key that did not fail; with no key at all it is 1 as well.
    struct Case {
        uint8_t bits;
        uint8_t passPhraseError;
    } cases[] = {{0x00, 1}, {0x02, 0}, {0x06, 1}, {0x04, 1}};
    for (const Case& c : cases) {
        infoBytes()[1528] = c.bits;
        uint8_t out = 9;
        ASSERT_EQ(0, fresh().isPassPhraseError(&out));
        EXPECT_EQ(c.passPhraseError, out) << int(c.bits);
    }
    uint8_t reboot = 0;
    size_t before = fw().count(VX_DCMD_CTRL_GET_INFO);
    ASSERT_EQ(0, data->islockKeyRebootRequired(&reboot));
    ASSERT_EQ(0, data->islockKeyRebootRequired(&reboot));
    EXPECT_EQ(before + 2, fw().count(VX_DCMD_CTRL_GET_INFO));  // each call fetches the info again

    VX_CTLR_PROP props;
    std::memset(&props, 0, sizeof(props));
    props.flags32[1] = 0x5A;
    fw().set(VX_DCMD_CTRL_PROPERTIES_GET, props);
    AdapterDataMfi& d = fresh();
    ASSERT_EQ(0, d.setUseDiskActivityForLocate(1));
    // The setter adds bit 0x80 and keeps the rest: 0x5A | 0x80 = 0xDA.
    EXPECT_EQ(0xDA, d.ctrlPropRecord()->flags32[1]);
    uint8_t locate = 0;
    ASSERT_EQ(0, d.isDiskActivityUsedForLocate(&locate));
    EXPECT_EQ(1, locate);

    ASSERT_EQ(0, d.clearPreservedCacheData(5));
    EXPECT_EQ(5, fw().last(VX_DCMD_LD_PRESERVED_CACHE_CLEAR)->mbox[0]);
    EXPECT_EQ(1, fw().last(VX_DCMD_LD_PRESERVED_CACHE_CLEAR)->mbox[1]);
    uint8_t bits[32] = {};
    ASSERT_EQ(0, d.getPreservedCacheVDBitsExt(bits));
    // The extended form asks for 32 bytes, which is one bit for each of 256 drives.
    EXPECT_EQ(32u, fw().last(VX_DCMD_LD_PRESERVED_CACHE_GET)->length);
}

}  // namespace

namespace {

// Writes performance settings into the properties but reads the tuner values from the info record,
// so both sources are filled with different patterns.
TEST_F(CtrlDataTest, PerformanceSettingsAndMonitoringCommands) {
    VX_CTLR_PROP props;
    // The nonzero pattern lets the test tell a byte that was kept from one that was cleared or
    // never copied.
    std::memset(&props, 0xA4, sizeof(props));
    fw().set(VX_DCMD_CTRL_PROPERTIES_GET, props);
    for (int i = 0; i < 16; ++i) infoBytes()[1584 + i] = static_cast<uint8_t>(0x30 + i);
    AdapterDataMfi& d = fresh();
    ASSERT_EQ(0, d.beginCtlrPropUpdate());
    ASSERT_EQ(0, d.setPerfMode(5));
    ASSERT_EQ(0, d.setPerfTunerValue(2, 10, 20));
    ASSERT_EQ(0, d.setPerfTunerValue(7, 1, 2));
    // Eight tuner pairs: an index past them touches nothing.
    EXPECT_EQ(-1, d.setPerfTunerValue(8, 1, 2));
    ASSERT_EQ(0, d.endCtlrPropUpdate());
    const std::vector<uint8_t>& sent = fw().last(VX_DCMD_CTRL_PROPERTIES_SET)->data;
    ASSERT_EQ(64u, sent.size());
    // The mode 5 replaces the low bits of byte 47 and keeps the upper ones, turning 0xA4 into
    // 0xA5.
    EXPECT_EQ(0xA5, sent[47]);
    // Tuner pair i sits at bytes 48 + 2i and 49 + 2i. Pair 2 is at 52 and 53, and pair 7 ends the
    // 64-byte record at 62 and 63, so an index of 8 would write past it.
    EXPECT_EQ(10, sent[52]);
    EXPECT_EQ(20, sent[53]);
    EXPECT_EQ(1, sent[62]);
    EXPECT_EQ(2, sent[63]);
    EXPECT_EQ(0xA4, sent[51]);

    uint8_t v1 = 0, v2 = 0;
    ASSERT_EQ(0, d.getPerfTunerValue(7, &v1, &v2));
    // The getter answers from info byte 1584 + 2 * 7 = 1598, which holds 0x3E, and not the 1 and 2
    // just written to the properties.
    EXPECT_EQ(0x3E, v1);
    EXPECT_EQ(0x3F, v2);
    EXPECT_EQ(-1, d.getPerfTunerValue(8, &v1, &v2));

    ASSERT_EQ(0, d.setDPMState(2, 7));
    const DcmdCall& dpm = *fw().last(VX_DCMD_DPM_SET_STATE);
    EXPECT_EQ(2, dpm.mbox[0]);
    EXPECT_EQ(7, dpm.mbox[4]);
    EXPECT_EQ(1, dpm.mbox[8]);
    ASSERT_EQ(0, d.setDPMState(1, 7));
    // The second argument is sent only along with some states: with state 1 the 7 is dropped and
    // mailbox byte 4 is 0.
    EXPECT_EQ(0, fw().last(VX_DCMD_DPM_SET_STATE)->mbox[4]);

    std::vector<uint8_t> config(864, 0);
    config[0] = 1;
    fw().records[VX_DCMD_DPM_GET_CONFIG] = config;
    uint8_t state = 9;
    // A caller that wants just the state may pass null for the second output.
    ASSERT_EQ(0, d.getDPMCfg(&state, nullptr));
    EXPECT_EQ(1, state);
    // A failed read reports no state.
    fw().failures[VX_DCMD_DPM_GET_CONFIG] = 4;
    state = 9;
    EXPECT_EQ(4, d.getDPMCfg(&state, nullptr));
    EXPECT_EQ(9, state);
}

}  // namespace

namespace {

// Checks the extended page requests byte by byte, then replies whose own size fields contradict
// each other, and finally the settings that depend on the properties record.
TEST_F(CtrlDataTest, ExtendedPageRequestsAndTheNvmeErrorList) {
    uint8_t page[176] = {};
    ASSERT_EQ(0, data->getMfgExtPage(page, 50, sizeof(page)));
    const DcmdCall& mfg = *fw().last(VX_DCMD_CTRL_MFG_EXT_PAGE_GET);
    ASSERT_EQ(207u, mfg.length);
    EXPECT_EQ(1, mfg.data[0]);
    // Extended pages give their length in 4-byte units: 176 / 4 = 44. The request as a whole is 31
    // + 176 = 207 bytes long.
    EXPECT_EQ(44, mfg.data[4]);
    EXPECT_EQ(0, mfg.data[5]);
    EXPECT_EQ(0x1A, mfg.data[6]);
    EXPECT_EQ(50, mfg.data[22]);
    EXPECT_EQ(0x0F, mfg.data[23]);

    std::vector<uint8_t> security(4264);
    ASSERT_EQ(0, data->getSecurityPage0(1, 2, static_cast<uint32_t>(security.size()), security.data()));
    const DcmdCall& sec = *fw().last(VX_DCMD_CTRL_MFG_EXT_PAGE_GET);
    ASSERT_EQ(4295u, sec.length);
    uint32_t address;
    std::memcpy(&address, sec.data.data() + 24, 4);
    // The first two arguments are packed into the address: 1 goes to bits 8 and up, 2 into the
    // lowest byte, under a leading 0x10000000.
    EXPECT_EQ(0x10000102u, address);
    EXPECT_EQ(6, sec.data[0]);
    EXPECT_EQ(0x1F, sec.data[6]);
    // 4264 / 4 = 1066 does not fit in one byte, so this page size shows that the length is split
    // over bytes 4 and 5, low byte first.
    EXPECT_EQ(4264 / 4, sec.data[4] | (sec.data[5] << 8));

    // Header: size, count. The size must hold the header and the counted entries.
    struct Case {
        uint16_t size, count;
        int32_t status;
    } cases[] = {{16, 0, 0}, {48, 2, 0}, {48, 3, -1}, {8, 0, -1}};
    for (const Case& c : cases) {
        // Short lists are padded to 32 bytes, so the size field, not the length of the reply,
        // decides how much is returned.
        std::vector<uint8_t> reply(c.size < 32 ? 32 : c.size, 0);
        std::memcpy(reply.data(), &c.size, 2);
        std::memcpy(reply.data() + 2, &c.count, 2);
        fw().records[VX_DCMD_PCIE_NVME_ERROR_LIST_GET] = reply;
        std::vector<uint8_t> list;
        EXPECT_EQ(c.status, data->getNVMEErrorList(&list)) << c.size << "/" << c.count;
        if (c.status == 0) {
            EXPECT_EQ(c.size, list.size());
            EXPECT_EQ(c.size, fw().last(VX_DCMD_PCIE_NVME_ERROR_LIST_GET)->length);
        }
    }

    ASSERT_EQ(0, data->sendNVMeRepairRequest(0x0102, 7, 1));
    const DcmdCall& repair = *fw().last(VX_DCMD_PCIE_NVME_REPAIR);
    // The 16-byte request holds the first argument low byte first, then the second; the third goes
    // into the mailbox.
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x01, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), repair.data);
    EXPECT_EQ(1, repair.mbox[0]);

    VX_CTLR_PROP props;
    std::memset(&props, 0, sizeof(props));
    props.flags32[4] = 0x21;
    fw().set(VX_DCMD_CTRL_PROPERTIES_GET, props);
    AdapterDataMfi& d = fresh();
    ASSERT_EQ(0, d.setParityReadCacheByPass(1));
    // Only bit 0x80 is added, 0x21 | 0x80 = 0xA1.
    EXPECT_EQ(0xA1, d.ctrlPropRecord()->flags32[4]);
    uint16_t interval = 0;
    EXPECT_EQ(-1, d.getPredFailDAInterval(&interval));  // no extended properties
    // The extended record's bytes 64-65; an unreadable properties record answers the read's
    // status, for the setter too.
    infoBytes()[2124] = 0x08;
    // One record answers both reads: the properties, and the extended block's 128 bytes.
    std::vector<uint8_t> both(sizeof(VX_CTLR_PROP_EXT), 0);
    std::memcpy(both.data(), &props, sizeof(props));
    // The interval is stored low byte first: 0x0258 = 600.
    both[64] = 0x58;  // 600 seconds
    both[65] = 0x02;
    fw().records[VX_DCMD_CTRL_PROPERTIES_GET] = both;
    ASSERT_EQ(0, fresh().getPredFailDAInterval(&interval));
    EXPECT_EQ(600, interval);
    fw().failures[VX_DCMD_CTRL_PROPERTIES_GET] = 4;
    EXPECT_EQ(4, fresh().getPredFailDAInterval(&interval));
    EXPECT_EQ(4, data->setPredFailDAInterval(30));
    fw().failures.erase(VX_DCMD_CTRL_PROPERTIES_GET);
    infoBytes()[2124] = 0;
    // With the info record unreadable these two questions fall back to opposite answers, 1 and 0.
    fw().failures[VX_DCMD_CTRL_GET_INFO] = 4;
    EXPECT_EQ(1, fresh().isCtrlInCertProvMode());
    EXPECT_EQ(0, fresh().isPlatformSecSupported());
}

}  // namespace

namespace {

// Goes through settings with bit-level encodings, and through sizes and counts from a record or a
// caller's buffer that must be checked before use.
TEST_F(CtrlDataTest, CopybackScrubFlashSasAddressAndHaBits) {
    VX_CTLR_PROP props;
    std::memset(&props, 0, sizeof(props));
    props.flags32[0] = 0xDE;  // 0x02 and 0x20 set among others
    fw().set(VX_DCMD_CTRL_PROPERTIES_GET, props);
    AdapterDataMfi& d = fresh();
    uint32_t off = 0;
    ASSERT_EQ(0, d.setAllCopyback(&off));
    // Turning copyback off sets bit 0x01 and clears bit 0x02 while the other bits stay: 0xDE
    // becomes 0xDD.
    EXPECT_EQ(0xDD, d.ctrlPropRecord()->flags32[0]);
    uint8_t restricted = 9;
    ASSERT_EQ(0, d.setLDRestriction(0));
    ASSERT_EQ(0, d.getLDRestriction(&restricted));
    EXPECT_EQ(0, restricted);

    ASSERT_EQ(0, d.setMemScrubPattern(33, 4));
    const DcmdCall& scrub = *fw().last(VX_DCMD_CTRL_MEM_SCRUB_PATTERN_SET);
    // The second argument goes into mailbox byte 0, and pattern 33 appears as bit 1 of byte 4.
    EXPECT_EQ(4, scrub.mbox[0]);
    EXPECT_EQ(0x02, scrub.mbox[4]);
    // 72 bytes is the size for one pattern, 8 + 64. With a count of 0 in this first reply the
    // record is returned as it came.
    std::vector<uint8_t> patterns, first(72, 0);
    first[0] = 0x5A;
    fw().records[VX_DCMD_CTRL_MEM_SCRUB_PATTERNS_GET] = first;
    ASSERT_EQ(0, d.getMemScrubPatterns(&patterns));
    EXPECT_EQ(first, patterns);
    // A count that would size an absurd (or wrapped) second read is refused.
    first[4] = 0xFF;
    // In 32 bits, 0x040000FF * 64 + 8 would shrink to 0x3FC8, a size that looks harmless although
    // the count is enormous.
    first[7] = 0x04;  // 0x040000FF patterns: 64 N + 8 wraps in 32 bits
    fw().records[VX_DCMD_CTRL_MEM_SCRUB_PATTERNS_GET] = first;
    size_t before = fw().count(VX_DCMD_CTRL_MEM_SCRUB_PATTERNS_GET);
    EXPECT_EQ(-1, d.getMemScrubPatterns(&patterns));
    // Just the first read may go out; the refusal comes before a second one is sized.
    EXPECT_EQ(before + 1, fw().count(VX_DCMD_CTRL_MEM_SCRUB_PATTERNS_GET));

    uint64_t badBlocks = 0;
    ASSERT_EQ(0, d.adpFlashErase(&badBlocks, 0, nullptr, nullptr));
    // The mailbox carries the opposite of the argument: 0 is sent as 1, and 1 as 0.
    EXPECT_EQ(1, fw().last(VX_DCMD_CTRL_FLASH_ERASE)->mbox[0]);
    ASSERT_EQ(0, d.adpFlashErase(&badBlocks, 1, nullptr, nullptr));
    EXPECT_EQ(0, fw().last(VX_DCMD_CTRL_FLASH_ERASE)->mbox[0]);

    VX_MFC_DEFAULTS mfc;
    std::memset(&mfc, 0, sizeof(mfc));
    mfc.sasAddress = 0x5000000000000001ull;
    fw().set(VX_DCMD_CTRL_MFC_DEFAULTS_GET, mfc);
    fw().failures[VX_DCMD_CTRL_MFC_DEFAULTS_SET] = 3;
    EXPECT_EQ(3, d.adpSetSASAdd(0x5000000000000099ull, 0));
    // When the write fails the held record must keep the old address, or later reads would report
    // one the firmware never took.
    EXPECT_EQ(0x5000000000000001ull, d.mfcRecord()->sasAddress);
    fw().failures.clear();
    ASSERT_EQ(0, d.adpSetSASAdd(0x5000000000000099ull, 0));
    EXPECT_EQ(0x5000000000000099ull, d.mfcRecord()->sasAddress);
    ASSERT_EQ(0, d.adpSetSASAdd(0x1122334455667788ull, 1));
    const DcmdCall& gen2 = *fw().last(VX_DCMD_CTRL_MFC_SAS_ADDRESS_SET);
    // With 1 as the last argument a different command is used, and the address travels in the
    // mailbox. The high word 0x11223344 comes first and the low word second, each with its lowest
    // byte in front.
    EXPECT_EQ(0x44, gen2.mbox[0]);
    EXPECT_EQ(0x88, gen2.mbox[4]);

    uint8_t span[32] = {};
    // The first byte of the caller's buffer states how long the request is. It is checked against
    // the buffer size passed along, and then becomes the length of the command.
    span[0] = 64;  // longer than the buffer
    EXPECT_EQ(-1, d.getLDSpanList(span, sizeof(span)));
    span[0] = 28;
    ASSERT_EQ(0, d.getLDSpanList(span, sizeof(span)));
    EXPECT_EQ(28u, fw().last(VX_DCMD_LD_SPAN_LIST_GET)->length);

    std::string domain;
    ASSERT_EQ(0, d.getDomainId(&domain));
    // The id is 16 bytes, shown as 32 lower-case hex digits. The last byte is at 2019, which is
    // why 0x01 ends up as the final two digits.
    EXPECT_EQ(std::string(32, '0'), domain);
    infoBytes()[2004] = 0xAB;
    infoBytes()[2019] = 0x01;
    ASSERT_EQ(0, fresh().getDomainId(&domain));
    EXPECT_EQ("ab" + std::string(28, '0') + "01", domain);
}

}  // namespace

namespace {

// A row's members in order, "name=value": texts quoted, integers bare.
class MemberText : public json::ConstVisitor {
public:
    void visit(const json::Array&) override { text = "[array]"; }
    void visit(const json::Object&) override { text = "{object}"; }
    void visit(const json::Integer& v) override { text = std::to_string(v.getValue()); }
    // The suffix keeps a 64-bit unsigned value apart from a plain integer of the same size, so a
    // changed JSON type shows in the compared text.
    void visit(const json::UInt64& v) override { text = std::to_string(v.getValue()) + "u"; }
    void visit(const json::String& v) override { text = "\"" + v.getValue() + "\""; }
    void visit(const json::Boolean& v) override { text = v.getValue() ? "true" : "false"; }
    void visit(const json::Null&) override { text = "null"; }
    std::string text;
};

// Turns a table into one text per row so a whole result can be compared at once. Members stay in
// their stored order, so the comparison also fixes the column order. The elements must be objects.
std::vector<std::string> rowsOf(const json::Array& rows) {
    std::vector<std::string> out;
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        const json::Object& o = *row;
        std::string line;
        for (auto it = o.begin(); it != o.end(); ++it) {
            MemberText v;
            it->element.accept(v);
            line += (line.empty() ? "" : " ") + it->name + "=" + v.text;
        }
        out.push_back(line);
    }
    return out;
}

// Covers both diagnostics, first as plain results and then as JSON rows built from the same
// replies.
TEST_F(CtrlDataTest, DiagnosticResultsAndPhyLoopBackAreBoundedByTheirBuffers) {
    // The reply holds the count at byte 4 and records of 72 bytes from byte 8: a 64-byte name,
    // then the type, then a failure mark. The second record therefore starts at 8 + 72 = 80.
    fw().handlers[VX_DCMD_CTRL_DIAG_START] = [](const DcmdCall& call, uint8_t* buffer) {
        uint16_t count = 2;
        std::memcpy(buffer + 4, &count, 2);
        std::strcpy(reinterpret_cast<char*>(buffer + 8), "memory walk");
        buffer[8 + 64] = 3;
        std::strcpy(reinterpret_cast<char*>(buffer + 80), "odd");
        buffer[80 + 64] = 9;
        buffer[80 + 65] = 1;
        return call.data[0] == 0xB8 ? 0 : 3;  // 440 marks a caller that reads results
    };
    std::vector<CtrlDiagResult> results;
    // Without bit 0x40 in info byte 1959 the caller does not ask for results: mailbox byte 4 stays
    // 0, the handler answers 3, and the list remains empty.
    ASSERT_EQ(3, fresh().runDiag(7, &results));
    EXPECT_EQ(0, fw().last(VX_DCMD_CTRL_DIAG_START)->mbox[4]);
    EXPECT_TRUE(results.empty());
    infoBytes()[1959] = 0x40;
    ASSERT_EQ(0, fresh().runDiag(7, &results));
    const DcmdCall& diag = *fw().last(VX_DCMD_CTRL_DIAG_START);
    EXPECT_EQ(7, diag.mbox[0]);
    EXPECT_EQ(1, diag.mbox[4]);
    EXPECT_EQ(204800u, diag.length);
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ("Memory", std::string(AdapterDataMfi::diagTypeText(results[0].type)));
    EXPECT_EQ("memory walk", results[0].name);
    EXPECT_TRUE(results[0].passed);
    EXPECT_EQ("Unknown", std::string(AdapterDataMfi::diagTypeText(results[1].type)));
    EXPECT_FALSE(results[1].passed);

    VX_SAS_PHY_CONNECTIONS phys;
    std::memset(&phys, 0, sizeof(phys));
    phys.count = 3;
    fw().set(VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS, phys);
    fw().handlers[VX_DCMD_CTRL_DIAG_PHY_LOOPBACK] = [](const DcmdCall& call, uint8_t* buffer) {
        // The handler accepts only a buffer sized for exactly the three reported phys: a 72-byte
        // head and 24 bytes for each phy, 144 in all.
        if (call.length != 72 + 3 * 24) return 3;
        buffer[69] = 5;           // more entries than phys: only three are read
        buffer[72 + 2] = 3;       // phy 0: rate code 3
        buffer[72 + 24] = 0x01;   // phy 1: not tested
        buffer[72 + 48 + 1] = 1;  // phy 2: failed
        buffer[72 + 48 + 2] = 8;
        buffer[72 + 48 + 4] = 0x21;   // invalid dwords
        buffer[72 + 48 + 8] = 0x22;   // disparity errors
        buffer[72 + 48 + 12] = 0x23;  // loss of dword sync
        buffer[72 + 48 + 16] = 0x11;  // reset problems
        return 0;
    };
    std::vector<PhyLoopBackResult> loop;
    uint8_t passed = 9;
    ASSERT_EQ(0, fresh().runPhyLoopBack(2, &loop, &passed));
    EXPECT_EQ(2, fw().last(VX_DCMD_CTRL_DIAG_PHY_LOOPBACK)->mbox[0]);
    // Phy 1 is marked as not tested and is left out, so the second result is phy 2. Callers must
    // use the phy member and not the position in the list.
    ASSERT_EQ(2u, loop.size());
    EXPECT_EQ(0u, loop[0].phy);
    EXPECT_EQ("N/A", std::string(AdapterDataMfi::GetSASPhyLinkSpeed(loop[0].linkRate)));
    EXPECT_EQ(2u, loop[1].phy);
    EXPECT_EQ("12.0 Gbps", std::string(AdapterDataMfi::GetSASPhyLinkSpeed(loop[1].linkRate)));
    EXPECT_EQ(0x11u, loop[1].phyResetProblem);
    // One failed phy is enough to make the overall answer 0.
    EXPECT_EQ(0, passed);

    json::Array rows;
    ASSERT_EQ(0, data->startDiagPhyLoopBackTest(2, rows, &passed));
    // The counters appear as decimal numbers: 0x21, 0x22, 0x23 and 0x11 become 33, 34, 35 and 17.
    EXPECT_EQ((std::vector<std::string>{
                  "Phy=0 PhysicalLinkRate=\"N/A\" InvalidDword=0 DisparityErrors=0 LossDwordSync=0 PhyResetProblem=0",
                  "Phy=2 PhysicalLinkRate=\"12.0 Gbps\" InvalidDword=33 DisparityErrors=34 LossDwordSync=35 "
                  "PhyResetProblem=17"}),
              rowsOf(rows));
    json::Array diagRows;
    ASSERT_EQ(0, data->startDiag(1, &diagRows));
    EXPECT_EQ((std::vector<std::string>{"Type=\"Memory\" Name=\"memory walk\" Status=\"Success\"",
                                        "Type=\"Unknown\" Name=\"odd\" Status=\"Failed\""}),
              rowsOf(diagRows));
}

}  // namespace

namespace {

// Checks the two-step read of the association list, the size check on writing, and the fixed
// answers that stand in for missing info.
TEST_F(CtrlDataTest, SsdCacheAssociationsAreBoundedAndCountsHaveDefaults) {
    std::vector<uint8_t> head(16, 0);
    fw().records[VX_DCMD_LD_SSCD_TARGET_IDS_GET] = head;
    std::vector<uint8_t> record;
    ASSERT_EQ(0, data->getSscdTargetIds(&record, 4));
    EXPECT_EQ(16u, record.size());
    // A count of 0 needs no second read; the 16-byte reply is the result.
    EXPECT_EQ(1u, fw().count(VX_DCMD_LD_SSCD_TARGET_IDS_GET));
    head[4] = 3;
    fw().records[VX_DCMD_LD_SSCD_TARGET_IDS_GET] = head;
    ASSERT_EQ(0, data->getSscdTargetIds(&record, 4));
    // The second read asks for 16 bytes per counted entry, 16 * 3 = 48.
    EXPECT_EQ(48u, fw().last(VX_DCMD_LD_SSCD_TARGET_IDS_GET)->length);
    EXPECT_EQ(4, fw().last(VX_DCMD_LD_SSCD_TARGET_IDS_GET)->mbox[0]);
    EXPECT_EQ(48u, record.size());
    // The count is now 0x80000003. Cut to 32 bits, 16 times that is 0x30 = 48, the same size as
    // the valid request above, so the product alone cannot reveal the problem.
    head[7] = 0x80;  // 16 n would wrap in 32 bits
    fw().records[VX_DCMD_LD_SSCD_TARGET_IDS_GET] = head;
    EXPECT_EQ(-1, data->getSscdTargetIds(&record, 4));

    std::vector<uint8_t> out(32, 0);
    out[0] = 64;  // claims more than it holds
    EXPECT_EQ(-1, data->setSscdTargetIds(out.data(), 32));
    out[0] = 32;
    fw().failures[VX_DCMD_LD_SSCD_TARGET_IDS_SET] = 0x8100;
    // A status from the firmware is passed on as it is, while a refusal before sending gives -1.
    EXPECT_EQ(0x8100, data->setSscdTargetIds(out.data(), 32));
    EXPECT_EQ(32u, fw().last(VX_DCMD_LD_SSCD_TARGET_IDS_SET)->length);
    EXPECT_EQ(0xFF, fw().last(VX_DCMD_LD_SSCD_TARGET_IDS_SET)->mbox[0]);

    uint16_t pds = 0;
    ASSERT_EQ(0, fresh().getMaxConfigurablePDs(&pds));
    // An info record that gives no limit leads to the default of 16 drives.
    EXPECT_EQ(16, pds);
    fw().failures[VX_DCMD_CTRL_GET_INFO] = 4;
    EXPECT_EQ(0, fresh().isSupportRealTimeScheduler());
}

}  // namespace

namespace {

// Component lists by selector (0 active, 1 pending, 2 backup): the header first, then the entries.
void serveComponents(FakeFirmware& fw, const std::vector<std::vector<std::pair<std::string, std::string>>>& lists) {
    // The lists are captured by value because the handler runs after this function has returned,
    // when the caller's temporary lists are gone.
    fw.handlers[VX_DCMD_CTRL_FLASH_COMP_INFO_GET] = [lists](const DcmdCall& call, uint8_t* buffer) {
        // The mailbox selector is used as an index without a check, so a test has to supply a
        // list, even an empty one, for each selector its calls will ask for.
        const auto& list = lists[call.mbox[0]];
        uint32_t n = static_cast<uint32_t>(list.size());
        // 80 bytes mark the header request, which wants the count at byte 4. A request for entries
        // is a multiple of 72 and cannot be mistaken for it.
        if (call.length == 80) {
            std::memcpy(buffer + 4, &n, 4);
            return 0;
        }
        // The second condition keeps the copy inside the requested length when a caller asks for
        // fewer entries than the list has.
        for (uint32_t i = 0; i < n && (i + 1) * 72 <= call.length; ++i) {
            // The characters are copied without a terminating zero, so an 8-character name such as
            // PACKAGEX or a 32-character version fills its field completely.
            std::memcpy(buffer + 72 * i, list[i].first.data(), list[i].first.size());
            std::memcpy(buffer + 72 * i + 8, list[i].second.data(), list[i].second.size());
        }
        return 0;
    };
}

// The names come back in the object's own order, which the tests compare as part of the result.
std::vector<std::string> memberNames(json::Object& o) {
    std::vector<std::string> names;
    for (json::Object::iterator it = o.begin(); it != o.end(); ++it) names.push_back(it->name);
    return names;
}

TEST_F(CtrlDataTest, ImageVersionTablesFollowTheFirmwareOrder) {
    std::string longVersion(32, 'v');
    serveComponents(
        fw(), {{{"APP ", "5.1"}, {"APPX", "9.9"}, {"BIOS", longVersion}, {"PACKAGEX", "52.1"}}, {}, {{"APP ", "5.0"}}});
    json::Object images;
    ASSERT_EQ(0, fresh().getDualImagesInfo(images));
    // The empty pending list produces no member. The backup list does have an entry, but stays
    // hidden until the capability bit is set below.
    EXPECT_EQ((std::vector<std::string>{"Active Firmware"}), memberNames(images));
    json::Object& active = images["Active Firmware"];
    // Four entries give three members: APPX has no place of its own, as the name searched for is
    // APP followed by a space.
    EXPECT_EQ((std::vector<std::string>{"FW Version", "BIOS Version", "FW Package Build"}), memberNames(active));
    EXPECT_EQ(longVersion, static_cast<const json::String&>(active["BIOS Version"]).getValue());

    // With the backup capability the backup list shows; without a package entry the buffer stays.
    infoBytes()[2045] = 0x02;
    json::Object both;
    ASSERT_EQ(0, fresh().getDualImagesInfo(both));
    EXPECT_EQ((std::vector<std::string>{"Active Firmware", "Backup Firmware"}), memberNames(both));
    // Room for a 32-character version and its terminating zero. The backup list has no package
    // entry, so the call succeeds and writes nothing.
    char package[33] = "unchanged";
    ASSERT_EQ(0, data->getBackupPackageVersion(package));
    EXPECT_STREQ("unchanged", package);
}

}  // namespace

namespace {

// Each question reads its bit, and answers its own fixed value when the info cannot be read.
TEST_F(CtrlDataTest, CapabilityQuestionsAndTheirAnswersWithoutInfo) {
    using Question = int32_t (AdapterDataMfi::*)();
    // These questions return the answer itself, so the last column records what a caller sees when
    // the info read fails. It differs by question, and isSupportDisableSESMonitoring passes on the
    // read's status, 4. isCtrlASD has two rows because either of two bits in different bytes makes
    // it true.
    struct Row {
        const char* name;
        Question ask;
        uint16_t byte;
        uint8_t mask;
        int32_t unreadable;
    } rows[] = {
        {"isCtrlInSafeModeBoot", &AdapterDataMfi::isCtrlInSafeModeBoot, 1529, 0x04, 1},
        {"isNCQSupported", &AdapterDataMfi::isNCQSupported, 1517, 0x40, 1},
        {"isWCESupported", &AdapterDataMfi::isWCESupported, 1517, 0x20, 1},
        {"isSupportLimitMaxRateSATA", &AdapterDataMfi::isSupportLimitMaxRateSATA, 1517, 0x80, 1},
        {"isSupportThermalPollInterval", &AdapterDataMfi::isSupportThermalPollInterval, 2024, 0x04, 1},
        {"isSupportNVCacheErase", &AdapterDataMfi::isSupportNVCacheErase, 2025, 0x02, 1},
        {"isSupportExtendedSSCSize", &AdapterDataMfi::isSupportExtendedSSCSize, 2026, 0x80, 1},
        {"isSupportDegradedMedia", &AdapterDataMfi::isSupportDegradedMedia, 1518, 0x01, 1},
        {"isForeignImportSupported", &AdapterDataMfi::isForeignImportSupported, 1505, 0x08, 0},
        {"isLDHideSupported", &AdapterDataMfi::isLDHideSupported, 1510, 0x20, 0},
        {"isHOQRebuildsupported", &AdapterDataMfi::isHOQRebuildsupported, 2025, 0x08, 0},
        {"isDiskCachesupported", &AdapterDataMfi::isDiskCachesupported, 2026, 0x40, 0},
        {"isCtrlASD", &AdapterDataMfi::isCtrlASD, 1510, 0x04, 0},
        {"isCtrlASD (flash-cache line)", &AdapterDataMfi::isCtrlASD, 1457, 0x10, 0},
        {"isSupportDisableSESMonitoring", &AdapterDataMfi::isSupportDisableSESMonitoring, 2026, 0x01, 4},
        {"isSupportRealTimeScheduler", &AdapterDataMfi::isSupportRealTimeScheduler, 1957, 0x80, 0},
        {"isPlatformSecSupported", &AdapterDataMfi::isPlatformSecSupported, 2123, 0x40, 0},
        {"isCtrlInCertProvMode", &AdapterDataMfi::isCtrlInCertProvMode, 2381, 0x02, 1},
        {"isConnectorIndexSupported", &AdapterDataMfi::isConnectorIndexSupported, 2124, 0x40, 0},
        {"isPredFailDATimeSupported", &AdapterDataMfi::isPredFailDATimeSupported, 2124, 0x02, 0},
    };
    for (const Row& r : rows) {
        std::memset(&info, 0, sizeof(info));
        EXPECT_EQ(0, (fresh().*r.ask)()) << r.name;
        infoBytes()[r.byte] = r.mask;
        EXPECT_EQ(1, (fresh().*r.ask)()) << r.name;
        // Sets all the other bits of the byte, so a question that tests the byte as a whole, or a
        // neighbouring bit, fails.
        infoBytes()[r.byte] = static_cast<uint8_t>(~r.mask);
        EXPECT_EQ(0, (fresh().*r.ask)()) << r.name;
    }
    fw().failures[VX_DCMD_CTRL_GET_INFO] = 4;
    for (const Row& r : rows) EXPECT_EQ(r.unreadable, (fresh().*r.ask)()) << r.name;
}

// Stages several fields that share bytes and sends them in one write, then looks for changes to
// the bits around them.
TEST_F(CtrlDataTest, StagedPropertyFieldsKeepTheirNeighbours) {
    VX_CTLR_PROP props;
    // With all bits set at the start, a setter that clears more than its own field leaves a
    // visible gap.
    std::memset(&props, 0xFF, sizeof(props));
    props.flags32[3] = 0x5F;  // byte 35: SES monitoring on (0x80 clear), SATA limit (0x20) clear
    uint8_t* p = reinterpret_cast<uint8_t*>(&props);
    // Byte 61 packs three fields around bits that belong to others. Detection type 2 adds 0x02,
    // corrective action 1 adds 0x04 and threshold 3 adds 0x30, so 0xC8 becomes 0xFE.
    p[61] = 0xC8;  // detection type 0, corrective action 0, threshold 0
    fw().set(VX_DCMD_CTRL_PROPERTIES_GET, props);
    AdapterDataMfi& d = fresh();
    ASSERT_EQ(0, d.beginCtlrPropUpdate());
    ASSERT_EQ(0, d.setDisableSESMonitoring(1));
    ASSERT_EQ(0, d.setLimitMaxRateSATA3G(3));  // bit 0 counts
    ASSERT_EQ(0, d.setPDDgdDetectionType(2));
    ASSERT_EQ(0, d.setPDDgdCorrectiveAction(1));
    ASSERT_EQ(0, d.setPDDgdErrorThreshold(3));
    uint16_t hdd = 0x1234;
    ASSERT_EQ(0, d.setHDDThermalPollInterval(&hdd));
    ASSERT_EQ(0, d.endCtlrPropUpdate());
    const std::vector<uint8_t>& sent = fw().last(VX_DCMD_CTRL_PROPERTIES_SET)->data;
    // Disabling the monitoring sets 0x80 and the SATA limit sets 0x20; 0x5F with both is 0xFF.
    EXPECT_EQ(0xFF, sent[35]);
    EXPECT_EQ(0xC8 | 0x02 | 0x04 | 0x30, sent[61]);
    // The interval 0x1234 is stored low byte first in bytes 56 and 57, and byte 58 after it must
    // still hold its old 0xFF.
    EXPECT_EQ(0x34, sent[56]);
    EXPECT_EQ(0x12, sent[57]);
    EXPECT_EQ(0xFF, sent[58]);
    uint8_t threshold = 0;
    ASSERT_EQ(0, d.getPDDgdErrorThreshold(&threshold));
    EXPECT_EQ(3, threshold);
}

}  // namespace

// The controller data object: record caching, the staged property write, the BIOS checksum,
// direct commands, component lists, battery states and the firmware-time helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/FakeFirmware.h"

namespace {

// Drives AdapterDataMfi against a fake firmware that answers commands from stored records,
// handlers or failure codes and keeps the calls it received. Tests judge the object by its return
// values and outputs and by those calls: their number, length, mailbox bytes and data. Property
// setters change a cached copy that endCtlrPropUpdate sends as one record, while settings such as
// the alarm and the key id go out as commands of their own. A second fixture pins the time zone
// for the static helpers that turn firmware seconds into local time.
class AdapterDataMfiTest : public ::testing::Test {
protected:
    // The records are stored after data is built. That is early enough, because the properties are
    // fetched at the first getter or update, not in the constructor.
    AdapterDataMfiTest() : data(&fake.controller, nullptr) {
        std::memset(&info, 0, sizeof(info));
        fake.firmware.set(VX_DCMD_CTRL_GET_INFO, info);
        // Every byte distinct, so a byte that changes by accident shows.
        uint8_t* p = reinterpret_cast<uint8_t*>(&props);
        // 7 is odd, so i * 7 + 3 takes 256 different values modulo 256 before one repeats, more
        // than the 64 bytes of the record need.
        for (size_t i = 0; i < sizeof(props); ++i) p[i] = static_cast<uint8_t>(i * 7 + 3);
        fake.firmware.set(VX_DCMD_CTRL_PROPERTIES_GET, props);
    }
    // Changes one byte by its offset and gives the fake the whole record again.
    void setInfoByte(size_t at, uint8_t value) {
        reinterpret_cast<uint8_t*>(&info)[at] = value;
        fake.firmware.set(VX_DCMD_CTRL_GET_INFO, info);
    }
    FakeFirmware& fw() { return fake.firmware; }

    // Members are built in the order of declaration, so fake has to stand before data, whose
    // constructor takes the address of its controller.
    FakeController fake;
    VX_CTRL_INFO info;
    VX_CTLR_PROP props;
    AdapterDataMfi data;
};

// Three setters between begin and end must cost one read and one write. The expected record is the
// one read with three changes: byte 8 goes from 59 to 55, byte 34 from 0xF1 to 0xD1 and byte 33
// from 0xEA to 0xCA. Any other difference is a setter touching bits that are not its own.
TEST_F(AdapterDataMfiTest, OneStagedWriteCarriesOnlyTheSetBits) {
    ASSERT_EQ(0, data.beginCtlrPropUpdate());
    uint8_t rate = 55;
    uint8_t sgpio = 0;  // byte 34 bit 0x20 of 3 + 34 * 7 = 241 (0xF1) is set: clear it
    uint32_t jbod = 2;  // only the lowest bit counts: the JBOD bit is cleared
    EXPECT_EQ(0, data.setRebuildRate(&rate));
    EXPECT_EQ(0, data.setForceSGPIO(&sgpio));
    EXPECT_EQ(0, data.setJBODState(&jbod));
    EXPECT_EQ(0, data.endCtlrPropUpdate());
    ASSERT_EQ(1u, fw().count(VX_DCMD_CTRL_PROPERTIES_SET));
    EXPECT_EQ(1u, fw().count(VX_DCMD_CTRL_PROPERTIES_GET));
    const DcmdCall& set = *fw().last(VX_DCMD_CTRL_PROPERTIES_SET);
    ASSERT_EQ(64u, set.data.size());
    std::vector<uint8_t> expected(reinterpret_cast<uint8_t*>(&props), reinterpret_cast<uint8_t*>(&props) + 64);
    expected[8] = 55;
    expected[34] &= static_cast<uint8_t>(~0x20);
    expected[33] &= static_cast<uint8_t>(~0x20);
    EXPECT_EQ(expected, set.data);
    // Nothing staged any more: a second end sends nothing.
    EXPECT_EQ(0, data.endCtlrPropUpdate());
    EXPECT_EQ(1u, fw().count(VX_DCMD_CTRL_PROPERTIES_SET));
}

// begin alone stages nothing, so end returns 0 without a write.
TEST_F(AdapterDataMfiTest, EndWithoutASetterSendsNothing) {
    EXPECT_EQ(0, data.beginCtlrPropUpdate());
    EXPECT_EQ(0, data.endCtlrPropUpdate());
    EXPECT_EQ(0u, fw().count(VX_DCMD_CTRL_PROPERTIES_SET));
}

// Two getters share one fetch of the property record. A failed fetch must not count as the record
// being present: the caller gets the status, the output keeps its value, and the next getter asks
// the firmware again, which makes two BIOS reads.
TEST_F(AdapterDataMfiTest, RecordsAreFetchedOnceAndAgainAfterAFailure) {
    uint8_t rate = 0, pr = 0;
    EXPECT_EQ(0, data.getRebuildRate(&rate));
    EXPECT_EQ(0, data.getpatrolReadRate(&pr));
    EXPECT_EQ(1u, fw().count(VX_DCMD_CTRL_PROPERTIES_GET));
    EXPECT_EQ(props.rebuildRate, rate);

    FakeController other;
    other.firmware.failures[VX_DCMD_CTRL_BIOS_DATA_GET] = 3;
    AdapterDataMfi second(&other.controller, nullptr);
    uint8_t out = 9;
    EXPECT_EQ(3, second.getbiosSOEStatus(&out));
    EXPECT_EQ(9, out);
    EXPECT_EQ(nullptr, second.biosRecord());
    other.firmware.failures.clear();
    EXPECT_EQ(0, second.getbiosSOEStatus(&out));
    EXPECT_EQ(2u, other.firmware.count(VX_DCMD_CTRL_BIOS_DATA_GET));
}

// Without the capability bit one property read is made. With it a second read asks for the
// extended record, marked by 1 in mailbox byte 0 and 128 bytes long.
TEST_F(AdapterDataMfiTest, ExtendedPropertiesOnlyWithTheirBitEvenWhenTheBaseReadFails) {
    uint8_t rate = 0;
    EXPECT_EQ(0, data.getRebuildRate(&rate));
    EXPECT_EQ(1u, fw().count(VX_DCMD_CTRL_PROPERTIES_GET));

    FakeController other;
    VX_CTRL_INFO ext;
    std::memset(&ext, 0, sizeof(ext));
    // Bit 0x08 of byte 2124 in the controller information announces the extended properties.
    reinterpret_cast<uint8_t*>(&ext)[2124] = 0x08;
    other.firmware.set(VX_DCMD_CTRL_GET_INFO, ext);
    // The base read fails with 4 and the extended one succeeds, so the test can tell which status
    // the getter returns and that the second read is made after the first failed.
    other.firmware.handlers[VX_DCMD_CTRL_PROPERTIES_GET] = [](const DcmdCall& c, uint8_t*) {
        return c.mbox[0] == 1 ? 0 : 4;
    };
    AdapterDataMfi second(&other.controller, nullptr);
    EXPECT_EQ(4, second.getRebuildRate(&rate));
    ASSERT_EQ(2u, other.firmware.count(VX_DCMD_CTRL_PROPERTIES_GET));
    const DcmdCall& extRead = *other.firmware.last(VX_DCMD_CTRL_PROPERTIES_GET);
    EXPECT_EQ(1, extRead.mbox[0]);
    EXPECT_EQ(128u, extRead.length);
    EXPECT_NE(nullptr, second.ctrlPropExtRecord());
}

TEST_F(AdapterDataMfiTest, AFailedWriteBackLeavesNoUnwrittenValueCached) {
    uint8_t rate = 99;
    // No begin comes before this: the setter fetches the record itself and stages the change.
    ASSERT_EQ(0, data.setRebuildRate(&rate));
    fw().failures[VX_DCMD_CTRL_PROPERTIES_SET] = 12;
    EXPECT_EQ(12, data.endCtlrPropUpdate());
    uint8_t now = 0;
    // The staged 99 was never accepted by the firmware, so the cached copy must be dropped and
    // read again. The getter returns the original 59, at the cost of the second read counted
    // below.
    EXPECT_EQ(0, data.getRebuildRate(&now));
    EXPECT_EQ(props.rebuildRate, now);
    EXPECT_EQ(2u, fw().count(VX_DCMD_CTRL_PROPERTIES_GET));
}

// The stored byte is the reverse of the argument: 1 stores 0 and 0 stores 1. Any other value, here
// 2, leaves byte 29 as it was read, yet the write is still sent.
TEST_F(AdapterDataMfiTest, LoadBalanceSetterMapsItsValues) {
    struct Case {
        uint32_t value;
        uint8_t stored;
    } cases[] = {{1, 0}, {0, 1}, {2, props.loadBalanceState}};
    for (const Case& c : cases) {
        // A new controller for each row, so the last write found belongs to this row and not to an
        // earlier one.
        FakeController ctl;
        ctl.firmware.set(VX_DCMD_CTRL_PROPERTIES_GET, props);
        AdapterDataMfi d(&ctl.controller, nullptr);
        uint32_t v = c.value;
        EXPECT_EQ(0, d.setLoadBalanceState(&v));
        EXPECT_EQ(0, d.endCtlrPropUpdate());
        const DcmdCall* set = ctl.firmware.last(VX_DCMD_CTRL_PROPERTIES_SET);
        ASSERT_NE(nullptr, set) << c.value;
        EXPECT_EQ(c.stored, set->data[29]) << c.value;
    }
}

TEST_F(AdapterDataMfiTest, ClusterStateReadsAnyNonZeroByteAsOn) {
    props.clusterState = 7;
    // This has to come before the first getter, since the record is kept once it has been fetched.
    fw().set(VX_DCMD_CTRL_PROPERTIES_GET, props);
    uint8_t on = 0;
    EXPECT_EQ(0, data.getclusterState(&on));
    EXPECT_EQ(1, on);
}

// The getter answers 0 after reading the properties, but the setters have no field to change. They
// must stage nothing, or the end call would write an unchanged record.
TEST_F(AdapterDataMfiTest, SecuritySettingsWithoutAFieldAnswerNotSupported) {
    uint8_t out = 0;
    EXPECT_EQ(0, data.getSecurityKeyPerPD(&out));
    EXPECT_EQ(AdapterDataMfi::kNotSupported, data.setSecurityKeyPerPD(1));
    EXPECT_EQ(AdapterDataMfi::kNotSupported, data.setSecureAllPDs(1));
    EXPECT_EQ(1u, fw().count(VX_DCMD_CTRL_PROPERTIES_GET));
    EXPECT_EQ(0, data.endCtlrPropUpdate());
    EXPECT_EQ(0u, fw().count(VX_DCMD_CTRL_PROPERTIES_SET));
}

TEST_F(AdapterDataMfiTest, BiosWriteCarriesTheChecksum) {
    // Bytes 0 to 62 summing to the given value after the setter; byte 63 makes the whole sum 0.
    struct Case {
        uint8_t fill;  // bytes 11 to 62
        uint8_t expected;
    } cases[] = {{0x00, 0x00}, {0x01, 0xFF}, {0x00, 0x02}};
    for (size_t i = 0; i < 3; ++i) {
        FakeController ctl;
        VX_BIOS_DATA bios;
        std::memset(&bios, 0, sizeof(bios));
        uint8_t* b = reinterpret_cast<uint8_t*>(&bios);
        b[20] = cases[i].fill;
        if (i == 2) {  // 0xFF + 0xFF = 0x1FE
            b[20] = 0xFF;
            b[21] = 0xFF;
        }
        ctl.firmware.set(VX_DCMD_CTRL_BIOS_DATA_GET, bios);
        AdapterDataMfi d(&ctl.controller, nullptr);
        ASSERT_EQ(0, d.beginBIOSDataUpdate());
        ASSERT_EQ(0, d.setbiosStatus(1));  // enabled: byte 2 stays 0
        ASSERT_EQ(0, d.endBIOSDataUpdate());
        const DcmdCall* set = ctl.firmware.last(VX_DCMD_CTRL_BIOS_DATA_SET);
        ASSERT_NE(nullptr, set);
        // The checksum is what brings the sum of all 64 bytes to 0 modulo 256. A sum of 1 needs
        // 0xFF; a sum of 0x1FE has the low byte 0xFE and needs 0x02.
        EXPECT_EQ(cases[i].expected, set->data[63]) << i;
    }
}

// Alarm commands act at once instead of waiting for endCtlrPropUpdate, but a change of state must
// also reach the cached property record, or later getters would see the old one.
TEST_F(AdapterDataMfiTest, AlarmStates) {
    uint8_t state = 9;
    fw().failures[VX_DCMD_CTRL_ALARM_GET] = VX_STAT_NOT_PRESENT;
    EXPECT_EQ(0, data.getalarmState(&state));
    // Missing alarm hardware is no error for the getter: it answers 0 and reports state 3.
    EXPECT_EQ(3, state);
    fw().failures.clear();
    fw().records[VX_DCMD_CTRL_ALARM_GET] = {5};
    state = 9;
    EXPECT_EQ(0, data.getalarmState(&state));
    // A state the getter does not know, here 5, leaves the output alone although the call returns
    // 0.
    EXPECT_EQ(9, state);

    size_t before = fw().calls.size();
    // An argument out of range is refused before a command is sent, as the unchanged number of
    // calls shows.
    EXPECT_EQ(-1, data.setalarmState(3));
    EXPECT_EQ(before, fw().calls.size());
    uint8_t rate = 0;
    // Loads the property record, so that the effect of the next calls on the cached copy can be
    // seen.
    ASSERT_EQ(0, data.getRebuildRate(&rate));
    EXPECT_EQ(0, data.setalarmState(1));
    EXPECT_EQ(1, data.ctrlPropRecord()->alarmState);
    // 2 silences the alarm for now and is no lasting state, so the cached alarmState stays 1.
    EXPECT_EQ(0, data.setalarmState(2));
    EXPECT_EQ(1, data.ctrlPropRecord()->alarmState);
    EXPECT_EQ(1u, fw().count(VX_DCMD_CTRL_ALARM_SILENCE));
    EXPECT_EQ(0u, fw().count(VX_DCMD_CTRL_PROPERTIES_SET));
}

// The record holds 256 bytes. An id of just that length fills it with no NUL at the end, a shorter
// one is followed by zeros, and one of 257 is refused without a command.
TEST_F(AdapterDataMfiTest, KeyIdsFillTheRecordWithinItsBound) {
    std::string full(256, 'k');
    EXPECT_EQ(0, data.setKeyID(full));
    const DcmdCall* set = fw().last(VX_DCMD_CTRL_LOCK_KEY_KEYID_SET);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(std::vector<uint8_t>(256, 'k'), set->data);
    EXPECT_EQ(0xFF, set->mbox[0]);
    EXPECT_EQ(0xFF, set->mbox[1]);
    EXPECT_EQ(0, data.setKeyID("0123456789"));
    EXPECT_EQ(0, fw().last(VX_DCMD_CTRL_LOCK_KEY_KEYID_SET)->data[10]);
    size_t before = fw().calls.size();
    EXPECT_EQ(-1, data.setKeyID(std::string(257, 'k')));
    EXPECT_EQ(before, fw().calls.size());

    fw().records[VX_DCMD_CTRL_LOCK_KEY_KEYID_GET] = std::vector<uint8_t>(256, 'z');
    std::string id;
    EXPECT_EQ(0, data.getKeyID(&id, 4));
    // The reply has no NUL, so the id must be taken by the record's length; reading it as a C
    // string would run past the end.
    EXPECT_EQ(std::string(256, 'z'), id);
    // The second argument of getKeyID travels in mailbox byte 2.
    EXPECT_EQ(4, fw().last(VX_DCMD_CTRL_LOCK_KEY_KEYID_GET)->mbox[2]);
}

// Callers keep the pointer they were given, so a later read must reuse the same record, and a
// failed one must not free it. The failing call sets its own output to null instead.
TEST_F(AdapterDataMfiTest, EventLogInfoStaysValidAcrossAFailedRead) {
    VX_EVT_LOG_INFO logInfo = {40, 2, 0, 0, 0};
    fw().set(VX_DCMD_CTRL_EVENT_GET_INFO, logInfo);
    const VX_EVT_LOG_INFO* first = nullptr;
    const VX_EVT_LOG_INFO* second = nullptr;
    ASSERT_EQ(0, data.getEventLogInfo(&first));
    ASSERT_EQ(0, data.getEventLogInfo(&second));
    EXPECT_EQ(first, second);
    fw().failures[VX_DCMD_CTRL_EVENT_GET_INFO] = 7;
    const VX_EVT_LOG_INFO* third = nullptr;
    EXPECT_EQ(7, data.getEventLogInfo(&third));
    EXPECT_EQ(nullptr, third);
    EXPECT_EQ(40u, first->newestSeqNum);  // still readable (ASan would object otherwise)
}

TEST_F(AdapterDataMfiTest, ComponentListsAreBoundedAndReadPerImage) {
    setInfoByte(2045, 0x02);  // dual firmware image
    // The key is the image number sent in mailbox byte 0: 0 is the active image, 2 the backup and
    // 1 the pending one. The count of 12 for the pending image is more than the reader takes.
    std::map<uint8_t, uint32_t> counts = {{0, 3}, {2, 0}, {1, 12}};
    // Plays both forms of the command, told apart by length: 80 bytes ask for the header, with the
    // count at byte 4, and other lengths are lists of 72-byte entries. 80 is no multiple of 72, so
    // the two cannot be confused.
    fw().handlers[VX_DCMD_CTRL_FLASH_COMP_INFO_GET] = [&counts](const DcmdCall& c, uint8_t* buffer) {
        uint32_t n = counts[c.mbox[0]];
        if (c.length == 80) {
            std::memcpy(buffer + 4, &n, sizeof(n));
        } else {
            for (uint32_t i = 0; i * 72 < c.length; ++i) buffer[i * 72] = static_cast<uint8_t>('A' + i);
        }
        return 0;
    };
    EXPECT_EQ(0, data.getFlashCompInfo());
    EXPECT_EQ(3u, data.activeImages().count);
    EXPECT_EQ(0u, data.backupImages().count);
    // The count of 12 is cut to 8, and the list asked for last is cut with it, to 72 * 8 = 576
    // bytes.
    EXPECT_EQ(8u, data.getPendingImageCompCount());
    // Header and list for the active and the pending image, the header alone for the backup.
    EXPECT_EQ(5u, fw().count(VX_DCMD_CTRL_FLASH_COMP_INFO_GET));
    EXPECT_EQ(72u * 8, fw().last(VX_DCMD_CTRL_FLASH_COMP_INFO_GET)->length);
}

TEST_F(AdapterDataMfiTest, FlashInformationIsAlwaysTheQueryForm) {
    fw().handlers[VX_DCMD_CTRL_FLASH_ERASE] = [](const DcmdCall&, uint8_t* buffer) {
        uint64_t size = 4096;
        std::memcpy(buffer, &size, sizeof(size));
        return 0;
    };
    uint64_t backup = 0;
    // Either size may be left out by passing null.
    EXPECT_EQ(0, data.queryFlashInfo(nullptr, &backup));
    EXPECT_EQ(4096u, backup);
    // The query shares its opcode with the erase, so the 1 in mailbox byte 0 is what keeps this
    // call from being one.
    EXPECT_EQ(1, fw().last(VX_DCMD_CTRL_FLASH_ERASE)->mbox[0]);
}

// One row of the battery table: the type and status word the firmware reports, then the two values
// the getters should derive from them.
struct BatteryCase {
    uint8_t type;
    uint32_t fwStatus;
    uint8_t state;
    uint8_t overall;
};

// Neither input decides alone: the meaning of a status bit depends on the battery type, so rows
// pair a type with a status word. The state and the overall status are derived by separate getters
// and both are checked.
TEST_F(AdapterDataMfiTest, BatteryStatesByTypeAndStatusBits) {
    const BatteryCase cases[] = {
        {1, 0x00000020, 4, 4 /* unchanged: bit 5 without 17 or 15 */},
        {6, 1u << 15, 7, 0},
        {3, 0x00000002, 1, 5},
        {1, 1u << 10, 2, 4},
        {2, 0x00000000, 1, 0},
        {1, 0x00000001, 0, 1},
    };
    for (const BatteryCase& c : cases) {
        FakeController ctl;
        VX_CTRL_INFO ci;
        std::memset(&ci, 0, sizeof(ci));
        reinterpret_cast<uint8_t*>(&ci)[1456] = 0x01;
        ctl.firmware.set(VX_DCMD_CTRL_GET_INFO, ci);
        VX_BBU_STATUS bbu;
        std::memset(&bbu, 0, sizeof(bbu));
        bbu.batteryType = c.type;
        bbu.fwStatus = c.fwStatus;
        ctl.firmware.set(VX_DCMD_BBU_GET_STATUS, bbu);
        AdapterDataMfi d(&ctl.controller, nullptr);
        // overall starts at 4, so a row that expects 4 also passes when the getter leaves its
        // output untouched.
        uint8_t state = 0, overall = 4;
        EXPECT_EQ(0, d.getBatteryState(&state));
        EXPECT_EQ(c.state, state) << int(c.type) << " " << c.fwStatus;
        EXPECT_EQ(0, d.getBbuOverallStatus(&overall));
        EXPECT_EQ(c.overall, overall) << int(c.type) << " " << c.fwStatus;
    }
}

// The getters treat a missing battery differently. State and overall status turn it into success
// with 0 and 1, isBBUPresent returns the firmware's status but still writes 0, and the temperature
// call succeeds without writing. Starting each output at 9 makes an untouched one visible.
TEST_F(AdapterDataMfiTest, NoBatteryHardware) {
    fw().failures[VX_DCMD_BBU_GET_STATUS] = VX_STAT_NOT_PRESENT;
    uint8_t state = 9, overall = 9, present = 9, temperature = 9;
    EXPECT_EQ(0, data.getBatteryState(&state));
    EXPECT_EQ(0, state);
    EXPECT_EQ(0, data.getBbuOverallStatus(&overall));
    EXPECT_EQ(1, overall);
    EXPECT_EQ(VX_STAT_NOT_PRESENT, data.isBBUPresent(&present));
    EXPECT_EQ(0, present);
    EXPECT_EQ(0, data.getBatteryTemperature(&temperature));
    EXPECT_EQ(9, temperature);
}

TEST_F(AdapterDataMfiTest, AutoLearnModeWritesTheWholeRecord) {
    VX_BBU_PROPERTIES bbu;
    std::memset(&bbu, 0, sizeof(bbu));
    bbu.autoLearnPeriod = 2592000;
    bbu.nextLearnTime = 123456;
    fw().set(VX_DCMD_BBU_GET_PROPERTIES, bbu);
    uint8_t mode = 2;
    EXPECT_EQ(0, data.setBatteryAutoLearnMode(&mode));
    const DcmdCall* set = fw().last(VX_DCMD_BBU_SET_PROPERTIES);
    ASSERT_NE(nullptr, set);
    // The expected record is the one read with the mode changed. Comparing all of it shows that
    // the period and the next learn time are written back rather than lost.
    bbu.autoLearnMode = 2;
    EXPECT_EQ(0, std::memcmp(&bbu, set->data.data(), sizeof(bbu)));
}

// Firmware times under a pinned zone.
class FirmwareTime : public ::testing::Test {
protected:
    // setenv alone may leave the C library on the zone it read earlier; tzset makes it read TZ
    // again.
    void pin(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    // TZ belongs to the whole process, so it is put back even after a failed assertion; gtest
    // calls TearDown then too. An empty saved value stands for TZ not being set.
    void TearDown() override {
        if (saved.empty())
            unsetenv("TZ");
        else
            setenv("TZ", saved.c_str(), 1);
        tzset();
    }
    // Initialised when the fixture is built, so it holds the zone from before the test body calls
    // pin.
    std::string saved = getenv("TZ") ? getenv("TZ") : "";
};

TEST_F(FirmwareTime, UtcHasNoShift) {
    pin("UTC0");
    // Firmware seconds count from the start of 2000 in local time. In UTC that is 946684800 in
    // Unix time.
    EXPECT_EQ(946684800, AdapterDataMfi::y2kTime());
    // No time of the zone is in daylight saving, so no shift is ever applied.
    struct tm t;
    // One day and one hour after the start of 2000 is 2 January, 01:00.
    AdapterDataMfi::fwTimeToLocal(86400 + 3600, &t);
    EXPECT_EQ(2, t.tm_mday);
    EXPECT_EQ(1, t.tm_hour);
}

TEST_F(FirmwareTime, DaylightSavingTimesShowOneShiftEarlier) {
    pin("EST5EDT,M3.2.0,M11.1.0");
    // Midnight in a zone five hours behind UTC comes 18000 seconds later: 946684800 + 18000 =
    // 946702800.
    EXPECT_EQ(946702800, AdapterDataMfi::y2kTime());
    EXPECT_EQ(3600, AdapterDataMfi::getdstInSec());
    // 2000-07-01 12:00 counted in standard time: the plain conversion gives 13:00 daylight time.
    uint32_t july = (182 * 86400) + 12 * 3600;
    struct tm t;
    // The 182 days are January to June of a leap year (31 + 29 + 31 + 30 + 31 + 30), which leads
    // to 1 July. The helper takes the 3600 seconds of daylight saving off, so 13:00 is shown as
    // 12:00.
    AdapterDataMfi::fwTimeToLocal(july, &t);
    // tm_mon counts from 0, so 6 is July.
    EXPECT_EQ(6, t.tm_mon);
    EXPECT_EQ(1, t.tm_mday);
    EXPECT_EQ(12, t.tm_hour);
    // In winter no shift applies.
    AdapterDataMfi::fwTimeToLocal(12 * 3600, &t);
    EXPECT_EQ(12, t.tm_hour);
}

}  // namespace

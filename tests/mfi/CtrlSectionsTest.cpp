// The controller report sections over small controller records: member counts, orders,
// words chosen by bits and values, and the failure paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/json/Json.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/CtrlSections.h"
#include "mfi/FakeFirmware.h"

namespace {

// Names come out in the object's own order, which lets tests check positions as well as presence.
std::vector<std::string> keys(const json::Object& o) {
    std::vector<std::string> k;
    for (auto it = o.begin(); it != o.end(); ++it) k.push_back(it->name);
    return k;
}

// A missing member gives a marker text instead of a lookup failure, so a comparison fails readably
// and the bus test can expect absence with the same call.
std::string textOf(const json::Object& o, const std::string& key) {
    auto it = o.find(key);
    if (it == o.end()) return "<absent>";
    const json::String& s = it->element;
    return s.getValue();
}

long intOf(const json::Object& o, const std::string& key) {
    const json::Integer& i = o[key];
    return i.getValue();
}

bool has(const json::Object& o, const std::string& key) { return o.find(key) != o.end(); }

// The version section asks the platform for the driver: the classic host as this test's own,
// never the user's default one.
class OwnHost : public ::testing::Environment {
public:
    // Runs once before all tests. The process id in the file name keeps test programs running at
    // the same time from sharing state files.
    void SetUp() override {
        path = "/tmp/ravcli-mfi-sections-" + std::to_string(getpid()) + ".json";
        std::ifstream classic(RAV_SOURCE_DIR "/tests/e2e/classic_host.json");
        // The temporary stream is closed at the end of this statement, so the copy is complete
        // before the variable points to it.
        std::ofstream(path) << classic.rdbuf();
        setenv("QUARRIX_SIM_STATE", path.c_str(), 1);
        // No IT adapter beside the RAID controllers.
        std::ofstream(path + ".driver") << R"({"adapters": []})";
        setenv("QXDRV_SIM_STATE", (path + ".driver").c_str(), 1);
    }
    // The lock files may not exist. unlink then just returns an error, which is ignored.
    void TearDown() override {
        unlink(path.c_str());
        unlink((path + ".lock").c_str());
        unlink((path + ".driver").c_str());
        unlink((path + ".driver.lock").c_str());
    }
    std::string path;
};
// Registration happens while globals are initialised, before the tests run. gtest takes ownership
// of the object, so nothing here deletes it; the variable exists to make the call happen.
const ::testing::Environment* const ownHost = ::testing::AddGlobalTestEnvironment(new OwnHost);

// The controller data with the health code (or the status it could not be read with) and the PCI
// record a test gives.
class GivenCtrlData : public AdapterDataMfi {
public:
    // Fills the raw PCI record and returns the status of the read, 0 for success.
    typedef std::function<int32_t(uint8_t* record)> PciInfo;
    GivenCtrlData(Controller* controller, uint8_t health, int32_t failure, PciInfo pci)
        : AdapterDataMfi(controller, nullptr), health(health), failure(failure), pci(std::move(pci)) {}

protected:
    // The code is stored even when a failure is returned, so the section has to go by the status
    // and not by the value.
    int32_t readControllerStatus(uint8_t* code) override {
        *code = health;
        return failure;
    }
    int32_t readPciInfo(uint8_t* record) override { return pci(record); }

private:
    uint8_t health;
    int32_t failure;
    PciInfo pci;
};

class CtrlSectionsTest : public ::testing::Test {
protected:
    // The records are raw firmware layouts. Zeroing them gives each test a controller with no
    // capability bits set, and the test then sets just what it is about.
    CtrlSectionsTest() {
        std::memset(&info, 0, sizeof(info));
        std::memset(&props, 0, sizeof(props));
        std::memset(&mfc, 0, sizeof(mfc));
        std::memset(&oem, 0, sizeof(oem));
    }
    // Reaches capability bits by their offset in the record. The offset is not checked, so it must
    // lie inside VX_CTRL_INFO.
    uint8_t& infoByte(size_t at) { return reinterpret_cast<uint8_t*>(&info)[at]; }
    // A fresh controller data object over the records as they stand now.
    AdapterDataMfi& build() {
        // Each build starts with new fake firmware. Failures, handlers and extra records set on
        // the earlier one are gone, so tests must set them after build() and again after every
        // rebuild.
        fake.reset(new FakeController);
        fake->firmware.set(VX_DCMD_CTRL_GET_INFO, info);
        fake->firmware.set(VX_DCMD_CTRL_PROPERTIES_GET, props);
        fake->firmware.set(VX_DCMD_CTRL_MFC_DEFAULTS_GET, mfc);
        fake->firmware.set(VX_DCMD_CTRL_OEM_INFO_GET, oem);
        // Replacing the object ends the life of the one returned before, so a reference from an
        // earlier build() must not be kept.
        data.reset(new GivenCtrlData(&fake->controller, ctrlStatus, healthFailure, pciInfo));
        return *data;
    }
    // Both ends are included: 1508 to 1510 sets three bytes.
    void setBytes(size_t from, size_t to, uint8_t value) {
        for (size_t i = from; i <= to; ++i) infoByte(i) = value;
    }

    VX_CTRL_INFO info;
    VX_CTLR_PROP props;
    VX_MFC_DEFAULTS mfc;
    VX_OEM_INFO oem;
    std::unique_ptr<FakeController> fake;
    // Declared after the fake controller it points to. Members are destroyed in reverse order, so
    // this object goes first.
    std::unique_ptr<AdapterDataMfi> data;
    // The health code (or the status of its failed read) and the PCI record of the next build; no
    // PCI information unless a test gives one: a controller without a detector.
    uint8_t ctrlStatus = 0;
    int32_t healthFailure = 0;
    // The -1 shows up as 255 in the sections that report the failed PCI read, because they return
    // its low 8 bits.
    GivenCtrlData::PciInfo pciInfo = [](uint8_t*) { return -1; };
};

// First and last offset of each run of adapter capability bytes, both included. The drive and
// virtual drive bytes are set separately in the test below.
const size_t kAdapterBytes[][2] = {{1456, 1456}, {1504, 1507}, {1956, 1959}, {2024, 2027}, {2044, 2045}, {2121, 2124}};

TEST_F(CtrlSectionsTest, SupportedOperationCountsOverAllZeroAndAllSetProfiles) {
    json::Object adp, pd, vd;
    // Only the first call builds. The drive and virtual drive sections then work on the same data
    // object, as they would in one report.
    ASSERT_EQ(0, build().getShowSupportedAdpOperations(adp));
    ASSERT_EQ(0, data->getShowSupportedPDOperations(pd));
    ASSERT_EQ(0, data->getShowSupportedVDOperations(vd));
    // With all bits clear there are 92 adapter members, against 96 with all bits set: four members
    // appear only when the controller has the feature. The drive and virtual drive counts stay the
    // same.
    EXPECT_EQ(92u, adp.size());
    EXPECT_EQ(18u, pd.size());
    EXPECT_EQ(21u, vd.size());
    for (auto it = adp.begin(); it != adp.end(); ++it) {
        const json::String& v = it->element;
        // Least latency reads the other way round, "Yes" for a clear bit. The battery has its own
        // word, "NA", where other members say "No".
        std::string expected = it->name == "Support Least Latency Mode" ? "Yes" : it->name == "BBU" ? "NA" : "No";
        EXPECT_EQ(expected, v.getValue()) << it->name;
    }
    for (auto it = pd.begin(); it != pd.end(); ++it) EXPECT_EQ("No", textOf(pd, it->name));

    for (auto& r : kAdapterBytes) setBytes(r[0], r[1], 0xFF);
    setBytes(1508, 1510, 0xFF);
    setBytes(1516, 1518, 0xFF);
    json::Object adp2, pd2, vd2;
    ASSERT_EQ(0, build().getShowSupportedAdpOperations(adp2));
    ASSERT_EQ(0, data->getShowSupportedPDOperations(pd2));
    ASSERT_EQ(0, data->getShowSupportedVDOperations(vd2));
    EXPECT_EQ(96u, adp2.size());
    EXPECT_EQ(18u, pd2.size());
    EXPECT_EQ(21u, vd2.size());
    for (auto it = adp2.begin(); it != adp2.end(); ++it) {
        // Least latency turns to "No" because its sense is inverted. The triggered snapdump member
        // is also "No" with these bytes at 0xFF, so its answer does not follow from them being
        // set.
        bool no = it->name == "Support Least Latency Mode" || it->name == "Support FW Triggered Snapdump";
        EXPECT_EQ(no ? "No" : "Yes", textOf(adp2, it->name)) << it->name;
    }
    for (auto it = vd2.begin(); it != vd2.end(); ++it) EXPECT_EQ("Yes", textOf(vd2, it->name));
    std::vector<std::string> k = keys(adp2);
    // The trailing space belongs to the member name, as it does in "Support Uneven span " below.
    // Trimming it would change the report.
    EXPECT_EQ("BGI Rate ", k[2]);
    EXPECT_EQ("Reconstruct Rate", k[3]);
    EXPECT_EQ("Dedicated Hot Spare", k[9]);
    EXPECT_EQ("Support LDPI Type1", k[32]);
    EXPECT_EQ("Support JBOD", k[41]);
    EXPECT_EQ("Dedicated HotSpares Limited", k[48]);
    EXPECT_EQ("Extended LD", k[50]);
    EXPECT_EQ("Support Uneven span ", k[51]);
    // Index 95 is the last of the 96 members, so this also pins the end of the list.
    EXPECT_EQ("Support NVMe Init Error Device ConnectorIndex", k[95]);
    EXPECT_EQ("Reconstruction", keys(vd2)[5]);
}

TEST_F(CtrlSectionsTest, OemTwoNamesTheJbodSystemPd) {
    // The OEM id changes the member's name, not its presence: with id 0 the same sections say
    // "Support JBOD" and "Enable JBOD".
    oem.oemId = 2;
    json::Object adp, caps;
    ASSERT_EQ(0, build().getShowSupportedAdpOperations(adp));
    EXPECT_TRUE(has(adp, "Support SystemPD"));
    EXPECT_FALSE(has(adp, "Support JBOD"));
    ASSERT_EQ(0, data->getShowCapabilities(caps));
    EXPECT_TRUE(has(caps, "Enable SystemPD"));
}

TEST_F(CtrlSectionsTest, FailedFetchesLeaveTheSectionEmpty) {
    build();
    // Set after build(), which would otherwise have replaced the firmware holding it. The section
    // passes on the status 5 and adds no member.
    fake->firmware.failures[VX_DCMD_CTRL_OEM_INFO_GET] = 5;
    json::Object adp;
    EXPECT_EQ(5, data->getShowSupportedAdpOperations(adp));
    EXPECT_TRUE(adp.empty());
    fake->firmware.failures[VX_DCMD_CTRL_GET_INFO] = 6;
    json::Object pd;
    // A second object over the same controller is used so that an info record already held by the
    // first one cannot hide the failure.
    AdapterDataMfi fresh(&fake->controller, nullptr);
    EXPECT_EQ(6, fresh.getShowSupportedPDOperations(pd));
    EXPECT_TRUE(pd.empty());
}

TEST_F(CtrlSectionsTest, CapabilityLevelsAndDrives) {
    // Levels and drive types are lists put together from single bits, and 0x21 sets two of them,
    // bits 0 and 5.
    infoByte(1500) = 0x21;
    infoByte(1501) = 0x08;
    infoByte(1520) = 0x02;
    info.maxDataTransferSize = 2048;
    json::Object caps;
    ASSERT_EQ(0, build().getShowCapabilities(caps));
    EXPECT_EQ(23u, caps.size());
    EXPECT_EQ("SATA", textOf(caps, "Supported Drives"));
    EXPECT_EQ("RAID0, RAID00, RAID10(2 or more drives per span)", textOf(caps, "RAID Level Supported"));
    EXPECT_EQ("2048 sectors", textOf(caps, "Max Data Transfer Size"));
    EXPECT_EQ("Enable JBOD", keys(caps)[2]);

    infoByte(1500) = 0;
    infoByte(1501) = 0x02;
    infoByte(1520) = 0;
    json::Object none;
    ASSERT_EQ(0, build().getShowCapabilities(none));
    // The two empty lists are worded differently: no drive type gives "NONE", no RAID level gives
    // an empty text. The 0x02 in byte 1501 names no level by itself.
    EXPECT_EQ("NONE", textOf(none, "Supported Drives"));
    EXPECT_EQ("", textOf(none, "RAID Level Supported"));
}

TEST_F(CtrlSectionsTest, VersionMergesPsocLabelsAndPendingKeepsThemApart) {
    // PSOC and PBLP share the label "PSOC Version", and XYZ has no label. These five entries
    // therefore give three version members but four pending entries.
    const char* comps[][2] = {{"APP", "5.1"}, {"PSOC", "1.0"}, {"BIOS", "7.2"}, {"PBLP", "2.0"}, {"XYZ", "9"}};
    for (int i = 0; i < 5; ++i) {
        std::strcpy(info.imageComponent[i].name, comps[i][0]);
        std::strcpy(info.imageComponent[i].version, comps[i][1]);
        std::strcpy(info.pendingImageComponent[i].name, comps[i][0]);
        std::strcpy(info.pendingImageComponent[i].version, comps[i][1]);
    }
    info.imageComponentCount = 5;
    info.pendingImageComponentCount = 5;
    std::strcpy(info.packageVersion, "24.1.0-0042");
    json::Object version, pending;
    build().getShowVersion(version);
    std::vector<std::string> k = keys(version);
    ASSERT_GE(k.size(), 4u);
    // The package build comes first, then the labels in component order. PSOC keeps its third
    // place although PBLP later replaces its value.
    EXPECT_EQ((std::vector<std::string>{"Firmware Package Build", "Firmware Version", "PSOC Version", "Bios Version"}),
              std::vector<std::string>(k.begin(), k.begin() + 4));
    EXPECT_EQ("5.1", textOf(version, "Firmware Version"));
    // Members are keyed by label, so the later PBLP value 2.0 replaces the 1.0 of PSOC.
    EXPECT_EQ("2.0", textOf(version, "PSOC Version"));

    ASSERT_EQ(0, data->getShowPendingImages(pending));
    const json::Array& details = pending["Details"];
    // Pending images are array entries, so both PSOC labels survive. Only XYZ is dropped: five
    // components, four entries.
    ASSERT_EQ(4u, details.size());
    const json::Object& second = details[1];
    const json::Object& fourth = details[3];
    EXPECT_EQ("PSOC Version", textOf(second, "Name"));
    EXPECT_EQ("PSOC Version", textOf(fourth, "Name"));
    EXPECT_EQ("2.0", textOf(fourth, "Version"));

    // A count of zero gives a single text member in place of the "Details" array.
    info.pendingImageComponentCount = 0;
    json::Object nothing;
    ASSERT_EQ(0, build().getShowPendingImages(nothing));
    EXPECT_EQ(std::vector<std::string>{"Image name"}, keys(nothing));
    EXPECT_EQ("No pending images", textOf(nothing, "Image name"));
}

TEST_F(CtrlSectionsTest, ComponentCountsBeyondTheRecordAreBounded) {
    // The count comes from the firmware and may exceed the arrays in the record, so the walk has
    // to stop at their end. All names here are empty and carry no label, which leaves the list
    // empty.
    info.pendingImageComponentCount = 1000;
    info.imageComponentCount = 1000;
    json::Object version, pending;
    build().getShowVersion(version);
    ASSERT_EQ(0, data->getShowPendingImages(pending));
    const json::Array& details = pending["Details"];
    EXPECT_EQ(0u, details.size());
}

TEST_F(CtrlSectionsTest, StatusWordsPersonalityAndBattery) {
    // This bit decides whether the personality is queried at all. The last part of the test clears
    // it and expects no such command.
    infoByte(2024) = 0x01;
    infoByte(1528) = 0xFF;
    oem.oemId = 2;
    ctrlStatus = 15;
    build();
    fake->firmware.records[VX_DCMD_CTRL_PERSONALITY_GET] = {0x09};
    // A missing battery is not an error of the section: the member becomes "NA" and the status
    // stays 0.
    fake->firmware.failures[VX_DCMD_BBU_GET_STATUS] = VX_STAT_NOT_PRESENT;
    json::Object status;
    ASSERT_EQ(0, data->getShowStatus(status));
    EXPECT_EQ("Failed", textOf(status, "Controller Status"));
    EXPECT_EQ("NA", textOf(status, "BBU Status"));
    // The same personality byte 0x09 reads "eHBA-MODE" for OEM 2 and "JBOD-Mode " for OEM 0, the
    // latter with a trailing space.
    EXPECT_EQ("RAID-Mode eHBA-MODE", textOf(status, "Current Personality"));
    EXPECT_EQ("Yes", textOf(status, "Any Offline VD Cache Preserved"));
    EXPECT_EQ("Yes", textOf(status, "A rollback operation is in progress"));
    EXPECT_EQ("Yes", textOf(status, "Support PD Firmware Download"));
    EXPECT_EQ(19u, status.size());

    oem.oemId = 0;
    ctrlStatus = 4;
    build();
    fake->firmware.records[VX_DCMD_CTRL_PERSONALITY_GET] = {0x09};
    json::Object other;
    ASSERT_EQ(0, data->getShowStatus(other));
    // Code 15 has a word of its own, "Failed"; 4 has none and falls back to "Unknown".
    EXPECT_EQ("Unknown", textOf(other, "Controller Status"));
    EXPECT_EQ("RAID-Mode JBOD-Mode ", textOf(other, "Current Personality"));
    // The battery query does not fail here, so the member is a number and not the text "NA".
    EXPECT_EQ(0, intOf(other, "BBU Status"));

    // A health that could not be worked out is left out, and the section answers that read's status.
    healthFailure = VX_STAT_INVALID_ARGUMENTS;
    build();
    fake->firmware.records[VX_DCMD_CTRL_PERSONALITY_GET] = {0x09};
    json::Object unread;
    EXPECT_EQ(VX_STAT_INVALID_ARGUMENTS, data->getShowStatus(unread));
    EXPECT_FALSE(has(unread, "Controller Status"));
    // One member fewer than the 19 above: only the controller status is missing, and the sections
    // after it are still filled.
    EXPECT_EQ(18u, unread.size());
    healthFailure = 0;

    infoByte(2024) = 0;
    build();
    json::Object noPersonality;
    ASSERT_EQ(0, data->getShowStatus(noPersonality));
    EXPECT_FALSE(has(noPersonality, "Current Personality"));
    EXPECT_EQ(0u, fake->firmware.count(VX_DCMD_CTRL_PERSONALITY_GET));
}

TEST_F(CtrlSectionsTest, PoliciesTableHasItsTenthRowOnlyWithSmartPoll) {
    props.rebuildRate = 30;
    // The rate is kept in minutes and shown in whole hours, rounded down: 1439 / 60 gives 23.
    props.eccBucketLeakRate = 1439;
    props.coercionMode = 3;
    props.autoDetectBackPlaneState = 4;
    json::Object policies;
    ASSERT_EQ(0, build().getShowPolicies(policies));
    const json::Array& nine = policies["Policies Table"];
    ASSERT_EQ(9u, nine.size());
    const json::Object& rebuild = nine[3];
    EXPECT_EQ("30 %", textOf(rebuild, "Current"));
    // The default column is written without a space before the percent sign, the current value
    // with one.
    EXPECT_EQ("30%", textOf(rebuild, "Default"));
    EXPECT_EQ("Reconstruction Rate", textOf(nine[7], "Policy"));
    EXPECT_EQ(23, intOf(policies, "ECC Bucket Leak Rate (hrs)"));
    EXPECT_EQ("none", textOf(policies, "Drive Coercion Mode"));
    EXPECT_EQ("SGPIO/i2c SEP", textOf(policies, "Auto detect BackPlane"));
    EXPECT_EQ("Restore Hot Spare on Insertion", keys(policies)[7]);

    // This bit alone adds the SmartPoll row. The interval comes from the info record, not from the
    // properties like the rebuild rate.
    infoByte(2124) = 0x02;
    info.smartPollIntervalSec = 60;
    json::Object ten;
    ASSERT_EQ(0, build().getShowPolicies(ten));
    EXPECT_EQ("Policies Table", keys(ten)[0]);
    const json::Array& rows = ten["Policies Table"];
    ASSERT_EQ(10u, rows.size());
    EXPECT_EQ("SmartPoll Interval for DirectAttached", textOf(rows[9], "Policy"));
    EXPECT_EQ("60 sec", textOf(rows[9], "Current"));

    build();
    // The properties can still be read, so the members that come from them stay and the info
    // failure is returned along with a partial section.
    fake->firmware.failures[VX_DCMD_CTRL_GET_INFO] = 8;
    json::Object partial;
    EXPECT_EQ(8, data->getShowPolicies(partial));
    EXPECT_FALSE(has(partial, "Security Key Assigned"));
    EXPECT_EQ(13u, partial.size());
}

TEST_F(CtrlSectionsTest, ClusterDomainIdInHexWithoutFfBytes) {
    info.maxHANodes = 2;
    // The two 0xFF bytes are left out and the other 14 give two lower-case digits each, so the
    // text has 28 digits. Zero bytes are kept and 0xFE is not skipped.
    const uint8_t domain[16] = {0x0A, 0xFF, 0x00, 0x10, 0xFE, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B};
    std::memcpy(info.clusterDomainId, domain, 16);
    infoByte(2000) = 0x03 | 0x04;
    infoByte(2001) = 0x01;
    json::Object ha;
    ASSERT_EQ(0, build().getShowClusterInfo(ha));
    EXPECT_EQ("0a0010fe0100000000000000000b", textOf(ha, "Domain Id"));
    EXPECT_EQ("Incompatible", textOf(ha, "Peer Controller Status"));
    // An incompatible peer gives an array with one entry per reason. Without a reason the same
    // member is the plain text "None", as the next part shows.
    const json::Array& details = ha["Incompatible Details"];
    ASSERT_EQ(2u, details.size());
    EXPECT_EQ("Hardware Incompatible", textOf(details[0], "Details"));
    EXPECT_FALSE(has(ha, "Cluster Permitted"));

    // With every byte skipped the domain id is an empty text, but the member is still there.
    std::memset(info.clusterDomainId, 0xFF, 16);
    infoByte(2000) = 0x02;
    infoByte(2001) = 0;
    json::Object empty;
    ASSERT_EQ(0, build().getShowClusterInfo(empty));
    EXPECT_EQ("", textOf(empty, "Domain Id"));
    EXPECT_EQ("Inactive", textOf(empty, "Peer Controller Status"));
    EXPECT_EQ("None", textOf(empty, "Incompatible Details"));

    // A controller limited to one node gets the short form of three members, with none of the
    // domain or peer details.
    info.maxHANodes = 1;
    json::Object single;
    ASSERT_EQ(0, build().getShowClusterInfo(single));
    EXPECT_EQ((std::vector<std::string>{"Topology Type", "Cluster Permitted", "Cluster Active"}), keys(single));
    EXPECT_EQ("Yes", textOf(single, "Cluster Permitted"));
}

TEST_F(CtrlSectionsTest, DefaultsStripSizeFollowsTheDefaultCode) {
    // The code is a power of two over 512 bytes: 512 << 7 is 65536, "64 KB", and 512 << 1 is "1
    // KB". Code 0 is written "512Bytes". Cases that differ only in the minimum strip size expect
    // the same text.
    struct Case {
        uint8_t minStrip;
        uint8_t code;
        const char* text;
    } cases[] = {{0, 7, "64 KB"}, {1, 7, "64 KB"}, {1, 1, "1 KB"}, {1, 0, "512Bytes"}, {0, 0, "512Bytes"}};
    for (const Case& c : cases) {
        info.minStripSize = c.minStrip;
        mfc.defaultStripSize = c.code;
        json::Object defaults;
        ASSERT_EQ(0, build().getShowDefaults(defaults));
        EXPECT_EQ(c.text, textOf(defaults, "Strip Size")) << int(c.minStrip) << " " << int(c.code);
        EXPECT_EQ(35u, defaults.size());
    }
}

TEST_F(CtrlSectionsTest, DefaultsWordsAndTheirFallbacks) {
    mfc.zcrConfig = 15;
    mfc.powerSavingsSupport = 254;
    // Zero stands for the default detection time, shown as "60 sec" and not as "0 sec".
    mfc.cmeDetectTime = 0;
    reinterpret_cast<uint8_t*>(&mfc)[31] = 2;  // Yes only when 1
    // The power save policy comes from the properties, while the other values set here come from
    // the factory defaults. That is why a failed property read cuts this section short below.
    props.defaultLdPsPolicy = 6;
    json::Object defaults;
    ASSERT_EQ(0, build().getShowDefaults(defaults));
    EXPECT_EQ("Unknown", textOf(defaults, "ZCR Config"));
    EXPECT_EQ("Enabled", textOf(defaults, "Power Saving option"));
    EXPECT_EQ("60 sec", textOf(defaults, "Time taken to detect CME"));
    EXPECT_EQ("No", textOf(defaults, "Direct PD Mapping"));
    EXPECT_EQ("Maximum", textOf(defaults, "VD PowerSave Policy"));
    EXPECT_EQ("No", textOf(defaults, "BreakMirror RAID Support"));

    build();
    fake->firmware.failures[VX_DCMD_CTRL_PROPERTIES_GET] = 3;
    json::Object partial;
    EXPECT_EQ(3, data->getShowDefaults(partial));
    EXPECT_EQ(7u, partial.size());
}

TEST_F(CtrlSectionsTest, HardwareConfigurationNeverSendsTheEraseForm) {
    infoByte(1456) = 0x01;  // battery
    infoByte(1504) = 0x80;  // FRU page
    info.chipRevision[0] = 'B';
    info.chipRevision[1] = '0';
    build();
    // One opcode serves two purposes, told apart by the first mailbox byte: 1 asks for the size.
    // For any other value the handler returns 99, so the wrong form could not yield the expected
    // size.
    fake->firmware.handlers[VX_DCMD_CTRL_FLASH_ERASE] = [](const DcmdCall& c, uint8_t* buffer) {
        if (c.mbox[0] != 1) return 99;
        uint64_t size = 4096;
        std::memcpy(buffer, &size, sizeof(size));
        return 0;
    };
    // All 32 bytes are used and there is no terminator, so the text must be cut by the field's
    // length.
    fake->firmware.records[VX_DCMD_CTRL_MFC_MFG_2_GET] = std::vector<uint8_t>(32, 'F');
    // A failed alarm query costs only its own word, "Unknown"; the section still returns 0.
    fake->firmware.failures[VX_DCMD_CTRL_ALARM_GET] = 7;
    json::Object hw;
    ASSERT_EQ(0, data->getShowHwConfig(hw));
    EXPECT_EQ(" B0", textOf(hw, "ChipRevision"));
    EXPECT_EQ(std::string(32, 'F'), textOf(hw, "BatteryFRU"));
    EXPECT_EQ("Present", textOf(hw, "BBU"));
    EXPECT_EQ("Unknown", textOf(hw, "Alarm"));
    // The reported 4096 counts megabytes, so dividing by 1024 gives "4.000 GB". This also shows
    // that the size query was really sent.
    EXPECT_EQ("4.000 GB", textOf(hw, "Ostrel Flash Size"));
    EXPECT_EQ("Current Size of FW Cache (MB)", keys(hw).back());
    // Looks at every command sent, not just the last, so a single call in the other form fails the
    // test.
    for (const DcmdCall& c : fake->firmware.calls) {
        if (c.opcode == VX_DCMD_CTRL_FLASH_ERASE) {
            EXPECT_EQ(1, c.mbox[0]);
        }
    }
}

TEST_F(CtrlSectionsTest, SecureBootAndKeyManagement) {
    // 0x05 sets bits 0 and 2, which gives "Yes" for secure boot and soft mode while hard mode
    // stays "No".
    infoByte(2383) = 0x05;
    json::Object boot;
    ASSERT_EQ(0, build().getSecureBootDetails(boot));
    EXPECT_EQ("Yes", textOf(boot, "Secure Boot Enabled"));
    EXPECT_EQ("Yes", textOf(boot, "Controller in Soft Secure Mode"));
    EXPECT_EQ("No", textOf(boot, "Controller in Hard Secure Mode"));
    EXPECT_EQ(0, intOf(boot, "Remaining Secure Boot Key Slots"));

    json::Object ekm;
    ASSERT_EQ(0, data->getSecureEKMSDetails(ekm));
    // Without key management support the section ends after its first member and does not ask for
    // the BIOS data.
    EXPECT_EQ(std::vector<std::string>{"Capability"}, keys(ekm));
    EXPECT_EQ(0u, fake->firmware.count(VX_DCMD_CTRL_BIOS_DATA_GET));

    infoByte(1507) = 0x20;
    info.lockKeyBinding = 4;
    build();
    // The BIOS data has to be installed after build(), which starts with new firmware.
    fake->firmware.records[VX_DCMD_CTRL_BIOS_DATA_GET] = std::vector<uint8_t>(64, 0);
    fake->firmware.records[VX_DCMD_CTRL_BIOS_DATA_GET][9] = 0x10;
    json::Object bound;
    ASSERT_EQ(0, data->getSecureEKMSDetails(bound));
    EXPECT_EQ("Available", textOf(bound, "Boot Agent"));
    EXPECT_EQ("Yes", textOf(bound, "Configured"));
}

TEST_F(CtrlSectionsTest, BootWordsAndItsPartialSection) {
    mfc.spinDownMode = 3;
    json::Object boot;
    ASSERT_EQ(0, build().getShowBoot(boot));
    EXPECT_EQ(12u, boot.size());
    EXPECT_EQ("all", textOf(boot, "Spin Down Mode"));
    // With zeroed records Ctrl-R is enabled and Kestrune is not, so the two flags are read in
    // opposite senses.
    EXPECT_EQ("Yes", textOf(boot, "Enable Ctrl-R"));
    EXPECT_EQ("No", textOf(boot, "Enable Kestrune"));
    build();
    fake->firmware.failures[VX_DCMD_CTRL_BIOS_DATA_GET] = 2;
    json::Object one;
    EXPECT_EQ(2, data->getShowBoot(one));
    // One member is added before the BIOS data is fetched. It stays when that fetch fails, and the
    // fetch's status is returned.
    EXPECT_EQ(std::vector<std::string>{"BIOS Enumerate VDs"}, keys(one));
}

TEST_F(CtrlSectionsTest, BasicFieldsAreBoundedAndAPciFailureStillGivesTheRest) {
    std::memcpy(info.productName, "VastaRAID 9760-16i", 18);
    // The address is printed as a plain hex number without padding, so the leading zero is lost
    // and 15 digits remain.
    mfc.sasAddress = 0x0500605B00000ABFull;
    VX_MFC_MFG mfg;
    std::memset(&mfg, 0, sizeof(mfg));
    // The serial number fills its 16 bytes. Reading it as a C string would run on into whatever
    // follows.
    std::memcpy(mfg.serialNumber, "ABCDEFGHIJKLMNOP", 16);  // no terminator
    std::memcpy(mfg.revision, "REV-0001", 8);
    // The date is packed with the day in bits 0 to 4, the month in bits 5 to 8 and the years since
    // 2000 above them: 14, 3 and 21 give "03/14/21". An all-zero date gives "00/00/00".
    mfg.reworkDate = static_cast<uint16_t>(14 | (3 << 5) | (21 << 9));
    build();
    fake->firmware.set(VX_DCMD_CTRL_MFC_MFG_GET, mfg);
    json::Object basic;
    // The PCI query fails: "NA" and the query's low 8 bits.
    EXPECT_EQ(255, data->getShowBasic(basic));
    EXPECT_EQ("VastaRAID 9760-16i", textOf(basic, "Model"));
    EXPECT_EQ("ABCDEFGHIJKLMNOP", textOf(basic, "Serial Number"));
    EXPECT_EQ("REV-0001", textOf(basic, "Revision No"));
    EXPECT_EQ("500605b00000abf", textOf(basic, "SAS Address"));
    EXPECT_EQ("NA", textOf(basic, "PCI Address"));
    EXPECT_EQ("00/00/00", textOf(basic, "Mfg Date"));
    EXPECT_EQ("03/14/21", textOf(basic, "Rework Date"));
    EXPECT_FALSE(has(basic, "PCI Slot Number"));
    // The slot is queried only if the controller reports support for it, which the next part
    // switches on through byte 2045.
    EXPECT_EQ(0u, fake->firmware.count(VX_DCMD_CTRL_BIOS_010C0700));

    infoByte(2045) = 0x04;
    mfc.sasAddress = 0;
    build();
    fake->firmware.failures[VX_DCMD_CTRL_BIOS_010C0700] = 9;
    json::Object slotless;
    // The answer is 9 and not 255, so the slot query comes before the PCI query and its failure
    // ends the section after two members.
    EXPECT_EQ(9, data->getShowBasic(slotless));
    EXPECT_EQ((std::vector<std::string>{"Model", "Serial Number"}), keys(slotless));

    infoByte(2045) = 0;
    build();
    fake->firmware.failures[VX_DCMD_CTRL_MFC_DEFAULTS_GET] = 4;
    json::Object noSas;
    data->getShowBasic(noSas);
    // Failed factory defaults drop only the SAS address; the manufacturing fields still follow.
    EXPECT_FALSE(has(noSas, "SAS Address"));
    EXPECT_TRUE(has(noSas, "Revision No"));
}

TEST_F(CtrlSectionsTest, BusWordsByTheirBits) {
    // A link rate is shown only when the host is PCI and the link bit is set: the fourth case
    // lacks the first, the last case lacks the second. Host 0x03 has both low bits and reads
    // "PCI-X", while 0x02 alone is "PCI-E".
    struct Case {
        uint8_t host, rate, device, linkValid;
        const char* hostWord;
        const char* rateText;  // null: no member
        const char* deviceWord;
    } cases[] = {
        {0x03, 3, 0x42, 0x04, "PCI-X", "0x03 (8GT/s)", "SAS-3G"},
        {0x02, 0, 0x48, 0x04, "PCI-E", "0x00 (Unrecognized Link Rate)", "SATA-6G"},
        {0x02, 4, 0x01, 0x04, "PCI-E", "0x04 (Unrecognized Link Rate)", "SPI"},
        {0x00, 1, 0x00, 0x04, "UNKNOWN", nullptr, nullptr},
        {0x02, 1, 0x20, 0x00, "PCI-E", nullptr, "SAS-12G"},
    };
    for (const Case& c : cases) {
        infoByte(32) = c.host;
        infoByte(34) = c.rate;
        infoByte(104) = c.device;
        infoByte(1510) = c.linkValid;
        info.pciVendorId = 0x1E81;
        json::Object bus;
        // The PCI query fails: the identity and interface members stay.
        EXPECT_EQ(255, build().getShowBus(bus));
        EXPECT_EQ(c.hostWord, textOf(bus, "Host Interface"));
        // A null expectation is compared with the marker that textOf returns for a missing member.
        EXPECT_EQ(c.rateText ? c.rateText : "<absent>", textOf(bus, "PCIe Link Rate"));
        EXPECT_EQ(c.deviceWord ? c.deviceWord : "<absent>", textOf(bus, "Device Interface"));
        const json::Integer& vendor = bus["Vendor Id"];
        EXPECT_EQ(0x1E81, vendor.getValue());
        // The value remains an integer; the flag only tells how it is to be printed.
        EXPECT_EQ(json::kIntHex, vendor.getFlag());
        EXPECT_FALSE(has(bus, "Bus Number"));
    }
}

TEST_F(CtrlSectionsTest, BusLocationAndLinkWidthFromThePciRecord) {
    infoByte(32) = 0x02;
    infoByte(1510) = 0x04;
    // Bus, device and function are at bytes 0, 4 and 5, the domain at byte 80. The link status at
    // 72 is little-endian: 0x0104 >> 4 gives 0x10, or 16 lanes.
    pciInfo = [](uint8_t* record) {
        record[0] = 0x3B;
        record[4] = 2;
        record[5] = 1;
        record[72] = 0x04;  // 16 lanes in bits 4 to 9 of the link status
        record[73] = 0x01;
        record[80] = 5;
        return 0;
    };
    json::Object bus, basic;
    ASSERT_EQ(0, build().getShowBus(bus));
    std::vector<std::string> k = keys(bus);
    EXPECT_EQ(
        (std::vector<std::string>{"Bus Number", "Device Number", "Function Number", "Domain ID", "PCIe Link Width"}),
        std::vector<std::string>(k.end() - 5, k.end()));
    EXPECT_EQ(59, intOf(bus, "Bus Number"));
    EXPECT_EQ(5, intOf(bus, "Domain ID"));
    EXPECT_EQ("X16 Lane(s)", textOf(bus, "PCIe Link Width"));
    ASSERT_EQ(0, data->getShowBasic(basic));
    // The order is domain, bus, device, function, each as two hex digits: bus 59 is "3b".
    EXPECT_EQ("05:3b:02:01", textOf(basic, "PCI Address"));
}

TEST_F(CtrlSectionsTest, ScheduledTaskTextsAndTheBatteryMembers) {
    // Launch times are formatted in local time, so the zone is fixed to make the texts the same on
    // every machine. tzset makes the C library take up the change.
    setenv("TZ", "UTC0", 1);
    tzset();
    build();
    std::vector<uint8_t> cc(168, 0), pr(208, 0);
    // Intervals are in seconds and shown in whole hours, rounded down: 5399 is one second short of
    // an hour and a half and gives 1, while 7200 gives 2.
    uint32_t ccInterval = 5399, prInterval = 7200;
    std::memcpy(cc.data() + 156, &ccInterval, 4);
    std::memcpy(pr.data() + 200, &prInterval, 4);
    fake->firmware.records[VX_DCMD_CTRL_CC_SCHED_GET_PROPERTIES] = cc;  // mode 0
    fake->firmware.records[VX_DCMD_CTRL_PR_GET_PROPERTIES] = pr;
    fake->firmware.failures[VX_DCMD_BBU_GET_PROPERTIES] = VX_STAT_NOT_PRESENT;
    json::Object tasks;
    ASSERT_EQ(0, data->getShowNextSchdTask(tasks));
    EXPECT_EQ("1 hrs", textOf(tasks, "Consistency Check Reoccurrence"));
    // Mode 0 means no check is scheduled, so there is no launch time although the interval is
    // still shown.
    EXPECT_EQ("NA", textOf(tasks, "Next Consistency check launch"));
    EXPECT_EQ("2 hrs", textOf(tasks, "Patrol Read Reoccurrence"));
    // Controller time counts from the start of 2000, so the zero in the record gives this date.
    EXPECT_EQ("01/01/2000, 00:00:00", textOf(tasks, "Next Patrol Read launch"));
    EXPECT_EQ("NA", textOf(tasks, "Battery learn Reoccurrence"));
    EXPECT_EQ("NA", textOf(tasks, "Next Battery Learn"));
    EXPECT_EQ("Qen", textOf(tasks, "OEMID"));

    oem.oemId = 2;
    build();
    json::Object oem2;
    ASSERT_EQ(0, data->getShowNextSchdTask(oem2));
    std::vector<std::string> k = keys(oem2);
    EXPECT_EQ("OEMID", k.back());
    // For OEM 2 the learn interval stands directly before "OEMID", with no next learn time between
    // them.
    EXPECT_EQ("Battery learn Reoccurrence", k[k.size() - 2]);

    infoByte(2024) = 0x20;  // extended LD support: the short forms
    oem.oemId = 9;
    build();
    json::Object shortForms;
    ASSERT_EQ(0, data->getShowNextSchdTask(shortForms));
    // With extended LD support the patrol read record is requested in 120 bytes, and the
    // consistency check query marks its short form with a 1 in the mailbox.
    EXPECT_EQ(120u, fake->firmware.last(VX_DCMD_CTRL_PR_GET_PROPERTIES)->length);
    EXPECT_EQ(1, fake->firmware.last(VX_DCMD_CTRL_CC_SCHED_GET_PROPERTIES)->mbox[0]);
    EXPECT_EQ("Unknown", textOf(shortForms, "OEMID"));
    // The zone belongs to the whole process, so it is removed again for the tests that follow.
    unsetenv("TZ");
    tzset();
}

TEST_F(CtrlSectionsTest, ComponentLabelTableIsWalkedByPrefix) {
    // A longer name takes the label of its prefix, as APPX does from APP. CTLR and CTLM, or HIIM
    // and HIIA, differ only in the fourth letter, so their entries need all four.
    const char* rows[][2] = {
        {"APP", "Firmware Version"},    {"APPX", "Firmware Version"},    {"BIOS", "Bios Version"},
        {"BTBL", "Boot Block Version"}, {"NVDT", "NVDATA Version"},      {"BOOT", "Bootloader Version"},
        {"BCON", "Kestrune Version"},   {"CTLR", "Ctrl-R Version"},      {"CTLM", "Ctrl-M Version"},
        {"RVX1", "RVX Version"},        {"PCLI", "Preboot CLI Version"}, {"HIIM", "HII Version"},
        {"SBR", "SBR Version"},         {"PSOC", "PSOC Version"},        {"PBLP", "PSOC Version"},
        {"CBB", "CBB Version"},         {"HIIA", "HIIA Version"}};
    for (auto& r : rows) EXPECT_STREQ(r[1], ctrlsections::firmwareComponentLabel(r[0])) << r[0];
    // An unknown component gives null, not an empty text. That is how XYZ drops out of the version
    // and pending sections.
    EXPECT_EQ(nullptr, ctrlsections::firmwareComponentLabel("XYZ"));
}

}  // namespace

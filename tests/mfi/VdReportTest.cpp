// The VD reports on one fixture controller, printed as the program prints answers and compared
// with golden files (UPDATE_GOLDEN=1 rewrites them, as it does the end-to-end goldens); the JSON
// is read back by an independent parser.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "document/json/Json.h"
#include "mfi/SimSource.h"
#include "mfi/VdDataMfi.h"
#include "mfi/VdIdMfi.h"
#include "model/VirtualDisk.h"
#include "output/OutputSink.h"

namespace simsrc {
namespace {

json onlineDrive(uint16_t id, uint8_t slot) { return drive(id, slot, "online"); }

// LD 0 a RAID 50 over arrays 1 and 2, LD 1 a four-drive RAID 1, LD 2 a cache VD, LD 3 a JBOD
// on a directly attached drive, LD 4 a JBOD in enclosure 252. LDs 5 (RAID 50), 6 (RAID 1) and
// 7 (cache) are their twins over arrays whose drives are all missing.
json reportHost() {
    std::vector<json> drives;
    // Drives 0 to 11 take the slot equal to their id, so a report row such as "252:4" can be
    // matched to drive 4 directly.
    for (uint16_t i = 0; i < 12; ++i) drives.push_back(onlineDrive(i, static_cast<uint8_t>(i)));
    json direct = onlineDrive(12, 3);
    // Without an enclosure the drive is addressed as /c0/s3. Its slot 3 is also used by drive 3,
    // which stays distinct through its enclosure.
    direct.erase("enclosure");
    drives.push_back(direct);
    json ld0 = ld(0, 5, {span(1, 0, 20000), span(2, 0, 20000)}, 3);
    ld0["cachePolicy"] = 0x65;
    ld0["createdAt"] = 86400;
    // Progress counts up to 65535, so 32768 prints as 50%.
    ld0["progress"] = {{"activeOps", 1}, {"cc", 32768}};
    json ld1 = ld(1, 1, {span(3, 0, 30000)});
    ld1["cachePolicy"] = 0x11;
    // This access policy is what the reports show as "HD" in the list and as "No" under "Exposed
    // to OS" in the detail.
    ld1["accessPolicy"] = 15;
    json ld2 = ld(2, 0, {span(4, 0, 10000)});
    ld2["sscdType"] = 1;
    json ld3 = ld(3, 0, {span(5, 0, 50000)});
    json ld4 = ld(4, 0, {span(6, 0, 60000)});
    ld4["encryption"] = 2;
    // The twins are copied after their models are complete, so they inherit the policies, the
    // creation time and the running check. Only the id, the name and the spans change, plus the
    // flags of LD 6.
    json ld5 = ld0;
    ld5.update({{"targetId", 5}, {"name", "vd5"}, {"spans", {span(7, 0, 20000), span(8, 0, 20000)}}});
    json ld6 = ld1;
    ld6.update({{"targetId", 6}, {"name", "vd6"}, {"spans", {span(9, 0, 30000)}}, {"ldFlags", 0x30}});
    json ld7 = ld2;
    ld7.update({{"targetId", 7}, {"name", "vd7"}, {"spans", {span(10, 0, 10000)}}});
    // Tests patch this host by position: arrays[2] is array 3, while logicalDrives[n] is the LD
    // with target id n. Keep the order when adding entries. The last argument of the empty arrays
    // is the number of their missing drives.
    return host(raidController(drives,
                               {array(1, {0, 1, 2}), array(2, {3, 4, 5}), array(3, {6, 7, 8, 9}), array(4, {10}),
                                array(5, {12}), array(6, {11}), array(7, {}, 99840, 3), array(8, {}, 99840, 3),
                                array(9, {}, 99840, 4), array(10, {}, 99840, 1)},
                               {ld0, ld1, ld2, ld3, ld4, ld5, ld6, ld7}));
}

// SetUp() starts the common host and refreshes the model once. A test then sets adapterAnswers and
// asks for reports, or calls restart() when the host itself has to differ. The answers go through
// render() or golden() and are checked as parsed JSON.
class VdReport : public SimSource {
protected:
    void SetUp() override {
        SimSource::SetUp();
        id.setIndex(0);
        start(reportHost());
        // A fatal failure here keeps the test body from running on a model that was not filled.
        ASSERT_EQ(0, model()->refresh());
    }
    // This lookup does not refresh, so repeated calls work on the model as SetUp() or restart()
    // left it. It gives null if no LD has the id.
    VirtualDisk* vd(uint16_t targetId) {
        ArrayList<VirtualDisk*>* list = nullptr;
        if (model()->getVdList(&list) != 0) return nullptr;
        for (uint16_t i = 0; i < list->getCount(); ++i)
            if (dynamic_cast<VdIdMfi*>(list->get(i)->getId())->getTargetId() == targetId) return list->get(i);
        return nullptr;
    }
    // Starts afresh on another host, with the given adapter answers.
    void restart(const json& h, const AdapterAnswers& answers = AdapterAnswers()) {
        // The base SetUp is named explicitly because this class's own would start the common host
        // again. The answers are stored after it and before start(), so they are in place when the
        // new host is first read.
        TearDown();
        SimSource::SetUp();
        adapterAnswers = answers;
        start(h);
        // An ASSERT leaves just this helper, not the calling test. That is why callers wrap
        // restart() in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(0, model()->refresh());
    }
    // The detail report of one VD as the JSON printer gives it.
    nlohmann::json detailJson(uint16_t targetId) {
        ::json::Object answer;
        // EXPECT is used because ASSERT needs a function returning void. The same holds for the
        // other helpers here that return a value.
        EXPECT_EQ(0, vd(targetId)->getVdDetldInfo(answer));
        return nlohmann::json::parse(render(answer, kOutputJson))["Controllers"][0];
    }
    // The answer as printed in one format.
    static std::string render(const ::json::Object& answer, int format) {
        // The output settings are global, so each rendering sets them anew and does not depend on
        // the one before. A page length of 0 keeps paging out of the captured text.
        initOutput();
        setGlobalOutputFormat(format);
        setOutputPageLength(0);
        // The capture starts after the output is set up and right before printing, so the text
        // holds the answer alone. The flush below moves what is still buffered into it before it
        // is read.
        testing::internal::CaptureStdout();
        outputObject(answer);
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    // Compares both renderings with the goldens and hands back the parsed JSON.
    static nlohmann::json golden(const std::string& name, const ::json::Object& answer) {
        // Filled in the JSON round of the loop. The parser throws on malformed output, which fails
        // the test even if the golden file has the same text.
        nlohmann::json parsed;
        for (int format : {kOutputText, kOutputJson}) {
            std::string text = render(answer, format);
            std::string path =
                std::string(RAV_SOURCE_DIR) + "/tests/mfi/golden/" + name + (format == kOutputJson ? ".json" : ".txt");
            // Whatever non-empty value the variable has, "0" included, makes the run rewrite the
            // files.
            const char* update = std::getenv("UPDATE_GOLDEN");
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete when it is opened for reading just below. In an update run the comparison
            // therefore passes.
            if (update != nullptr && *update != '\0') std::ofstream(path) << text;
            std::ifstream in(path);
            std::stringstream expected;
            // A golden file that cannot be opened leaves the expected text empty, so a missing
            // file shows up as a mismatch with its path.
            expected << in.rdbuf();
            EXPECT_EQ(expected.str(), text) << path;
            if (format == kOutputJson) parsed = nlohmann::json::parse(text)["Controllers"][0];
        }
        return parsed;
    }
    // Every VD's list row under one table, with its legend.
    ::json::Object rows() {
        ::json::Array table;
        // LDs 0 to 2 go into this table, at the index equal to their id. The JBODs 3 and 4 have
        // rows of another kind.
        for (uint16_t id = 0; id < 3; ++id) {
            ::json::Object row;
            EXPECT_EQ(0, vd(id)->getVdInfo(row)) << id;
            table.append(row);
        }
        ::json::Object answer;
        // The table goes in before the legend, which is added under the legacy message key as the
        // member after it.
        answer["VD LIST"] = table;
        answer.insert(
            ::json::Object::Member(::json::kLegacyMessage, ::json::String(vd(0)->getVdLegend(adapterAnswers.oem))));
        return answer;
    }
};

// How often a text occurs.
int occurrences(const std::string& text, const std::string& what) {
    // The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
    // twice in "aaa".
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(VdReport, ListRows) {
    // Set before rows() is called, since the "sCC" column depends on it and the rows are built
    // there.
    adapterAnswers.schedMode = 1;
    nlohmann::json j = golden("vd_rows", rows());
    const nlohmann::json& table = j["VD LIST"];
    EXPECT_EQ("RAID50", table[0]["TYPE"]);
    EXPECT_EQ("RWBC", table[0]["Cache"]);
    EXPECT_EQ("RAID1", table[1]["TYPE"]);
    EXPECT_EQ("NRAWBD", table[1]["Cache"]);
    EXPECT_EQ("HD", table[1]["Access"]);
    EXPECT_EQ("Tie0", table[2]["TYPE"]);
    EXPECT_EQ("ON", table[0]["sCC"]);
}

TEST_F(VdReport, ListRowsOem2AndRaid1eAsRaid10) {
    adapterAnswers.oem = 2;
    adapterAnswers.r1eAsR10 = 1;
    // The schedule query fails in this test, and the column then shows "-" instead of an error for
    // the whole row.
    adapterAnswers.schedStatus = -1;
    ::json::Object answer = rows();
    ::json::Object detail;
    ASSERT_EQ(0, vd(1)->getVdDetldInfo(detail));
    answer["Detail"] = detail;
    nlohmann::json j = golden("vd_rows_oem2", answer);
    // The four-drive LD 1 is now named RAID10 in the list and in the detail. It still lists four
    // drives, so the switch changes the name and not the layout.
    EXPECT_EQ("RAID10", j["VD LIST"][1]["TYPE"]);
    EXPECT_EQ("NRFWBD", j["VD LIST"][1]["Cache"]);
    EXPECT_EQ("-", j["VD LIST"][0]["sCC"]);
    EXPECT_EQ("RAID10", j["Detail"]["/c0/v1"][0]["TYPE"]);
    EXPECT_EQ(4u, j["Detail"]["PDs for VD 1"].size());
}

TEST_F(VdReport, ForeignRowAndSummaries) {
    ::json::Object answer;
    ::json::Object foreign;
    EXPECT_EQ(0, vd(0)->getForeignVdInfo(foreign));
    ::json::Object summary, cacheSummary;
    EXPECT_EQ(0, vd(0)->VdInfo(summary));
    EXPECT_EQ(0, vd(2)->VdInfo(cacheSummary));
    answer["Foreign VD"] = foreign;
    answer["Summary"] = summary;
    answer["Cache Summary"] = cacheSummary;
    nlohmann::json j = golden("vd_summary", answer);
    EXPECT_EQ("N", j["Foreign VD"]["EPD"]);
    // LD 0 has two spans of 20000 blocks with two data drives each: 2 x 2 x 20000 = 80000 blocks
    // of 512 bytes, which is 39.0625 MB and prints with three decimals.
    EXPECT_EQ("39.062 MB", j["Foreign VD"]["Size"]);
    // The trailing space is part of the expected text.
    EXPECT_EQ("5,0,3 ", j["Summary"]["RAID Level(PRL,SRL,RLQ)"]);
    EXPECT_EQ("None", j["Cache Summary"]["Target Id of the Associated LDs :"]);
}

// Health and reason by state: an optimal VD leaves the reason as it was.
TEST_F(VdReport, OverallHealth) {
    json h = reportHost();
    // Array 3 now has three drives and one missing, which degrades LD 1. LD 0 stays optimal, and
    // LD 5 is offline because its arrays have no drives at all.
    h["controllers"][0]["arrays"][2] = array(3, {6, 7, 8}, 99840, 1);
    ASSERT_NO_FATAL_FAILURE(restart(h));
    struct Case {
        uint16_t targetId;
        const char* state;
        uint32_t health, reason;
    } cases[] = {{0, "Optl", 0, 7}, {1, "Dgrd", 1, 5}, {5, "OfLn", 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetId);
        ::json::Object row;
        ASSERT_EQ(0, vd(c.targetId)->getVdInfo(row));
        EXPECT_EQ(c.state, nlohmann::json::parse(render(row, kOutputJson))["Controllers"][0]["State"]);
        // Both start at values the fixture cases do not use as results. For the optimal LD the
        // health becomes 0 and the reason must still be 7.
        uint32_t health = 9, reason = 7;
        EXPECT_EQ(0, vd(c.targetId)->getVDOverAllHealth(&health, &reason));
        EXPECT_EQ(c.health, health);
        EXPECT_EQ(c.reason, reason);
    }
}

TEST_F(VdReport, Raid50Detail) {
    // These two answers are set before the detail is built, because they decide which members the
    // golden file contains.
    adapterAnswers.piSupported = 1;
    adapterAnswers.cacheBypass = 1;
    ::json::Object answer;
    ASSERT_EQ(0, vd(0)->getVdDetldInfo(answer));
    nlohmann::json j = golden("vd_detail_raid50", answer);
    const nlohmann::json& p = j["VD0 Properties"];
    // Strip size 7 means 512 bytes shifted left by 7, which is 65536 bytes or 64 KB.
    EXPECT_EQ("64 KB", p["Strip Size"]);
    EXPECT_EQ("Consistency Check (50%)", p["Active Operations"]);
    EXPECT_EQ("02-01-2000", p["Creation Date"]);
    EXPECT_EQ("12:00:00 AM", p["Creation Time"]);
    // One row per member drive in list order, the drive legend after the VD legend.
    const nlohmann::json& pds = j["PDs for VD 0"];
    // Arrays 1 and 2 give three drives each. The count is an ASSERT because the loop below reads
    // the rows by index.
    ASSERT_EQ(6u, pds.size());
    for (size_t i = 0; i < pds.size(); ++i) EXPECT_EQ("252:" + std::to_string(i), pds[i]["EID:Slt"]) << i;
    std::string text = render(answer, kOutputText);
    size_t vdLegend = text.find("VD=Virtual Drive|"), pdLegend = text.find("EID=Enclosure Device ID");
    ASSERT_NE(std::string::npos, pdLegend);
    // The positions check the printed order: VD legend, drive table, drive legend, then the
    // properties. The JSON could not show it, because its members are looked up by name.
    EXPECT_LT(vdLegend, pdLegend);
    EXPECT_LT(text.find("PDs for VD 0"), pdLegend);
    EXPECT_LT(pdLegend, text.find("VD0 Properties"));

    // Its twin whose drives are all missing: no drive rows, only the VD legend.
    ::json::Object twin;
    // The drive table is still there but empty, and the legend for its columns is left out with
    // the rows. The VD legend appears exactly once.
    ASSERT_EQ(0, vd(5)->getVdDetldInfo(twin));
    EXPECT_TRUE(nlohmann::json::parse(render(twin, kOutputJson))["Controllers"][0]["PDs for VD 5"].empty());
    text = render(twin, kOutputText);
    EXPECT_EQ(1, occurrences(text, "VD=Virtual Drive|"));
    EXPECT_EQ(0, occurrences(text, "EID=Enclosure Device ID"));
}

TEST_F(VdReport, HiddenFourDriveRaid1Detail) {
    ::json::Object answer;
    ASSERT_EQ(0, vd(1)->getVdDetldInfo(answer));
    nlohmann::json j = golden("vd_detail_raid1", answer);
    EXPECT_EQ("RAID1", j["/c0/v1"][0]["TYPE"]);
    EXPECT_EQ(4u, j["PDs for VD 1"].size());
    EXPECT_EQ("No", j["VD1 Properties"]["Exposed to OS"]);
    // LD 1 is one span of four drives, and a controller without the uneven span capability reports
    // it that way. EnhancedRaid1eSpanLayout covers the other case.
    EXPECT_EQ(1, j["VD1 Properties"]["Span Depth"]);
    EXPECT_EQ(4, j["VD1 Properties"]["Number of Drives Per Span"]);
}

TEST_F(VdReport, CacheVdDetail) {
    ::json::Object answer;
    ASSERT_EQ(0, vd(2)->getVdDetldInfo(answer));
    nlohmann::json j = golden("vd_detail_cache", answer);
    EXPECT_EQ(1u, j["PDs for VD 2"].size());
    // A cache VD's properties leave the strip size out instead of printing an empty value. The
    // associated VDs are "None" because this host links none to it.
    EXPECT_FALSE(j["VD2 Properties"].contains("Strip Size"));
    EXPECT_EQ("None", j["VD2 Properties"]["Target ID of associated VDs"]);
}

TEST_F(VdReport, JbodRowsAndDetails) {
    ::json::Object answer;
    ::json::Array table;
    for (uint16_t id : {3, 4}) {
        ::json::Object row;
        EXPECT_EQ(0, vd(id)->JbodInfoRow(row)) << id;
        table.append(row);
    }
    answer["JBOD LIST"] = table;
    // The legend is taken from one of the JBODs and added after the table it explains.
    answer.insert(::json::Object::Member(::json::kLegacyMessage, ::json::String(vd(3)->getJbodEpdLegend(1))));
    ::json::Object direct, enclosed;
    ASSERT_EQ(0, vd(3)->getJbodDetldInfo(direct));
    ASSERT_EQ(0, vd(4)->getJbodDetldInfo(enclosed));
    answer["Direct"] = direct;
    answer["Enclosed"] = enclosed;
    nlohmann::json j = golden("vd_jbod", answer);
    // The key depends on where the drive sits: controller and slot for the directly attached one,
    // with the enclosure in between for the other.
    EXPECT_TRUE(j["Direct"].contains("JBOD /c0/s3"));
    EXPECT_TRUE(j["Enclosed"].contains("JBOD /c0/e252/s11 Properties"));
    EXPECT_EQ("Controller Based", j["Enclosed"]["JBOD /c0/e252/s11 Properties"]["Encryption"]);

    // No drive to read: the row stops after its id, the detail adds nothing.
    ::json::Object row, report;
    // LD 5 serves as a VD without a present drive. The caller gets -1 and a row of one member, so
    // a failed row is not an empty one.
    EXPECT_EQ(-1, vd(5)->JbodInfoRow(row));
    EXPECT_EQ(1u, row.size());
    EXPECT_EQ(-1, vd(5)->getJbodDetldInfo(report));
    EXPECT_TRUE(report.empty());
}

// Drives of 4096-byte sectors: the list row and the JBOD row scale the blocks by the sector
// size, the foreign row halves them.
TEST_F(VdReport, SizesOfLargeSectorDrives) {
    json h = reportHost();
    json& ctrl = h["controllers"][0];
    // The drives of LDs 3 and 4 are enlarged to 2100000 blocks first, so that the arrays and spans
    // set below fit on them.
    for (json& d : ctrl["drives"])
        if (d["deviceId"] == 11 || d["deviceId"] == 12) d.update({{"blockSize", 4096}, {"sizeBlocks", 2100000}});
    ctrl["arrays"][4]["sizeBlocks"] = 1000000;
    ctrl["arrays"][5]["sizeBlocks"] = 2000000;
    ctrl["logicalDrives"][3]["spans"] = {span(5, 0, 1000000)};
    ctrl["logicalDrives"][4]["spans"] = {span(6, 0, 2000000)};
    ASSERT_NO_FATAL_FAILURE(restart(h));
    ::json::Object answer, row, foreign, jbod3, jbod4;
    ASSERT_EQ(0, vd(3)->getVdInfo(row));
    ASSERT_EQ(0, vd(3)->getForeignVdInfo(foreign));
    ASSERT_EQ(0, vd(3)->JbodInfoRow(jbod3));
    ASSERT_EQ(0, vd(4)->JbodInfoRow(jbod4));
    answer["Row"] = row;
    answer["Foreign"] = foreign;
    answer["Jbod3"] = jbod3;
    answer["Jbod4"] = jbod4;
    nlohmann::json j = nlohmann::json::parse(render(answer, kOutputJson))["Controllers"][0];
    // LD 3 has 1000000 blocks. At 4096 bytes each that is 3.814 GB; the foreign row counts 512
    // bytes each, which is 488.281 MB.
    EXPECT_EQ("3.814 GB", j["Row"]["Size"]);
    EXPECT_EQ("488.281 MB", j["Foreign"]["Size"]);
    EXPECT_EQ("3.814 GB", j["Jbod3"]["Size"]);
    EXPECT_EQ("7.628 GB", j["Jbod4"]["Size"]);
    EXPECT_EQ("4 KB", j["Jbod4"]["SeSz"]);
}

// The operation bits are 1 for the check, 2 for background and 4 for foreground initialization, 8
// for reconstruction and 0x10 for erase. With 5 set, the check is the one shown. Strip sizes are
// 512 bytes shifted left: 8 gives 128 KB, 11 gives 1 MB and 0 stays at 512 bytes.
TEST_F(VdReport, ActiveOperationAndStripTexts) {
    struct Case {
        json change;
        const char* operation;
        const char* strip;
    } cases[] = {
        {{{"progress", {{"activeOps", 1}, {"pausedOps", 1}, {"cc", 100}}}}, "Consistency Check (paused)", "64 KB"},
        {{{"progress", {{"activeOps", 5}, {"fgi", 65535}}}, {"stripSize", 8}}, "Consistency Check (0%)", "128 KB"},
        {{{"progress", {{"activeOps", 0x10}, {"cc", 65535}}}, {"stripSize", 11}}, "Erase (100%)", "1.000 MB"},
        {{{"progress", {{"activeOps", 4}, {"fgi", 32768}}}, {"stripSize", 0}}, "Initialization (50%)", "512Bytes"},
        {{{"progress", {{"activeOps", 8}, {"recon", 16384}}}}, "Reconstruction (25%)", "64 KB"},
        {{{"progress", {{"activeOps", 2}, {"pausedOps", 2}}}}, "Background Initialization (paused)", "64 KB"},
        {{{"progress", json::object()}}, "None", "64 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change.dump());
        json h = reportHost();
        // The update replaces the whole "progress" member instead of merging into it. The 50%
        // inherited from LD 0 is therefore gone, and the case with both bits set and no "cc" shows
        // 0%.
        h["controllers"][0]["logicalDrives"][5].update(c.change);
        ASSERT_NO_FATAL_FAILURE(restart(h));
        nlohmann::json j = detailJson(5)["VD5 Properties"];
        EXPECT_EQ(c.operation, j["Active Operations"]);
        EXPECT_EQ(c.strip, j["Strip Size"]);
    }
}

// The span members of a RAID 1 on a controller with enhanced RAID 1E: "N/A" only past two drives.
TEST_F(VdReport, EnhancedRaid1eSpanLayout) {
    struct Case {
        bool enhanced;
        std::vector<uint16_t> drives;
        // These are JSON values because the report gives a number in one case and the text "N/A"
        // in the other, and the comparison must tell the types apart.
        json depth, perSpan;
    } cases[] = {
        {true, {6, 7, 8, 9}, "N/A", "N/A"},
        {false, {6, 7, 8, 9}, 1, 4},
        {true, {6, 7}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enhanced << " " << c.drives.size());
        json h = reportHost();
        json& ctrl = h["controllers"][0];
        // The braces around the single string make a JSON array, which is the form the capability
        // list takes.
        if (c.enhanced) ctrl["profile"]["capabilities"] = {"supportUnevenSpan"};
        ctrl["arrays"][2] = array(3, c.drives);
        ASSERT_NO_FATAL_FAILURE(restart(h));
        nlohmann::json j = detailJson(1);
        // The drive table lists the members in all three cases, including the one where the span
        // layout is "N/A".
        EXPECT_EQ(c.drives.size(), j["PDs for VD 1"].size());
        EXPECT_EQ(c.depth, j["VD1 Properties"]["Span Depth"]);
        EXPECT_EQ(c.perSpan, j["VD1 Properties"]["Number of Drives Per Span"]);
    }
}

// The "Tie" column with SSD caching on: the caching text only while the controller reports a
// current cache size (the foreign row does not ask), from the cache VD's write policy; a VD the
// cache holds also loses its cache-bypass members in the detail.
TEST_F(VdReport, SsdCachingTie) {
    // The third row separates the two columns: with a cache size of 0 the list shows "-" while the
    // foreign row still shows "RW". In the last row nothing is linked, so both show "-".
    struct Case {
        unsigned sscSize;
        bool listed;
        unsigned cachePolicy;
        const char* tie;
        const char* foreignTie;
    } cases[] = {
        {512, true, 0x01, "RW", "RW"},
        {512, true, 0x00, "R", "R"},
        {0, true, 0x01, "-", "RW"},
        {512, false, 0x01, "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sscSize << " " << c.listed << " " << c.cachePolicy);
        json h = reportHost();
        json& ctrl = h["controllers"][0];
        ctrl["profile"]["currentSscSize"] = c.sscSize;
        json& cache = ctrl["logicalDrives"][2];
        cache["currentCachePolicy"] = c.cachePolicy;
        // The link is written on both sides, in the cache VD's list here and in LD 0's own list on
        // the next line. An unlinked case leaves the cache VD's list empty.
        cache["sscTargetIds"] = c.listed ? json{0} : json::array();
        if (c.listed) ctrl["logicalDrives"][0]["sscTargetIds"] = {0};
        AdapterAnswers answers;
        answers.ssc = 1;
        answers.cacheBypass = 1;
        // The answers travel through restart() because it stores its argument over adapterAnswers.
        // Setting them on the fixture beforehand would be lost.
        ASSERT_NO_FATAL_FAILURE(restart(h, answers));
        ::json::Object row, foreign, detail, cacheSummary;
        ASSERT_EQ(0, vd(0)->getVdInfo(row));
        ASSERT_EQ(0, vd(0)->getForeignVdInfo(foreign));
        ASSERT_EQ(0, vd(0)->getVdDetldInfo(detail));
        ASSERT_EQ(0, vd(2)->VdInfo(cacheSummary));
        ::json::Object answer;
        answer["Row"] = row;
        answer["Foreign"] = foreign;
        answer["Detail"] = detail;
        answer["Cache"] = cacheSummary;
        nlohmann::json j = nlohmann::json::parse(render(answer, kOutputJson))["Controllers"][0];
        EXPECT_EQ(c.tie, j["Row"]["Tie"]);
        EXPECT_EQ(c.foreignTie, j["Foreign"]["Tie"]);
        EXPECT_EQ(c.tie, j["Detail"]["/c0/v0"][0]["Tie"]);
        // Both conditions are needed before the detail drops the cache bypass members: the link
        // and a nonzero current size. In the third row the link exists, yet the members stay.
        bool cached = c.listed && c.sscSize != 0;
        EXPECT_EQ(!cached, j["Detail"]["VD0 Properties"].contains("Cachebypass Mode"));
        if (c.listed)
            EXPECT_EQ(nlohmann::json::array({0}), j["Cache"]["Target Id of the Associated LDs :"]);
        else
            EXPECT_EQ("None", j["Cache"]["Target Id of the Associated LDs :"]);
    }
}

// The OEM terminology is set once for the run: this case runs in its own process.
TEST_F(VdReport, Oem3Terminology) {
    // The terminology is chosen before the first row is built, so that the whole answer uses one
    // set of terms.
    useControllerTerminology(3);
    Resource::getInstance()->setTerminology(Resource::kAlternativeSet);
    adapterAnswers.emulatedDrives = 1;
    ::json::Object answer = rows();
    ::json::Object detail;
    // Taken after emulatedDrives is set, which the emulated drive member checked below depends on.
    ASSERT_EQ(0, vd(0)->getVdDetldInfo(detail));
    answer["Detail"] = detail;
    answer.insert(::json::Object::Member(::json::kLegacyMessage, ::json::String(vd(3)->getJbodEpdLegend(1))));
    nlohmann::json j = golden("vd_oem3", answer);
    EXPECT_EQ(6u, j["Detail"]["PDs for VD 0"].size());
    EXPECT_TRUE(j["Detail"]["VD0 Properties"].contains("VD has Emulated Drive"));
    EXPECT_TRUE(j["Detail"]["VD0 Properties"].contains("Write Cache Status"));
}

}  // namespace
}  // namespace simsrc

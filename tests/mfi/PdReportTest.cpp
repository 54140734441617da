// The drive reports over the fixtures: the rows that the goldens show, checked member by member.
#include <gtest/gtest.h>

#include "mfi/PdReportCases.h"

namespace pdtest {
namespace {

using Reports = PdFixture;

// Steps an iterator to position i, which must be below the array's size. The result refers into
// the answer, so the answer has to outlive it.
const json::Object& entry(const json::Object& answer, const std::string& table, size_t i) {
    const json::Array& rows = answer[table];
    json::Array::const_iterator it = rows.begin();
    for (size_t n = 0; n < i; ++n) ++it;
    return *it;
}

std::string text(const json::Object& o, const std::string& name) {
    const json::String& s = o[name];
    return s.getValue();
}

TEST_F(Reports, SummaryBlocks) {
    json::Object answer;
    ASSERT_TRUE(buildReportCase(*this, "rows", &answer));
    struct Case {
        size_t row;
        const char *eid, *state, *size, *seSz;
    } cases[] = {
        {0, "252:0", "Onln", "931.512 GB", "512B"},   {1, "252:1", "DHS", "931.512 GB", "512B"},
        {2, "252:2", "GHS", "447.130 GB", "512B"},    {3, " :4", "UGood", "931.512 GB", "512B"},
        {4, "252:5", "UBUnsp", "931.512 GB", "4 KB"}, {5, "252:6", "Failed", "931.512 GB", "512B"},
        {6, "252:7", "Rbld", "931.512 GB", "512B"},   {7, "252:8", "-", "931.512 GB", "512B"},
    };
    // `row` is a position in the array, not a drive id. For the sizes, 1953525168 blocks of 512
    // bytes hold 953,869 whole MB; divided by 1024 that is 931.5127, expected cut to 931.512
    // rather than rounded up. Drive 5 reaches the same figure with 244190646 blocks of 4096 bytes.
    for (const Case& c : cases) {
        const json::Object& row = entry(answer, "Drive Information", c.row);
        EXPECT_EQ(c.eid, text(row, "EID:Slt")) << c.row;
        EXPECT_EQ(c.state, text(row, "State")) << c.row;
        EXPECT_EQ(c.size, text(row, "Size")) << c.row;
        EXPECT_EQ(c.seSz, text(row, "SeSz")) << c.row;
    }
    // The two groups come from SpareOfTwoGroups, the data class that buildRows() uses for this one
    // drive.
    EXPECT_EQ("0,2", text(entry(answer, "Drive Information", 1), "DG"));
    EXPECT_EQ("D", text(entry(answer, "Drive Information", 4), "Sp"));
    // Media type 2 has no "Med".
    const json::Object& flash = entry(answer, "Drive Information", 5);
    EXPECT_TRUE(flash.find("Med") == flash.end());
}

TEST_F(Reports, SizesFollowTheBlockSizeAndTheShownState) {
    // A 520-byte-block drive: the size counts every byte of its blocks.
    _VX_PD_INFO odd = record(40, 1);
    odd.blockSize = 520;
    // 520,000,000 bytes in total. Taking the blocks as 512 bytes would give 488.281 MB, so the
    // expected value tells the two apart.
    odd.coercedSize = 1000000;
    odd.fwState = kPdUnconfiguredGood;
    json::Object block;
    ASSERT_EQ(0, addDrive(odd)->PdInfo(block));
    EXPECT_EQ("495.910 MB", text(block, "Size"));  // 507,812 KB
    EXPECT_EQ("520B", text(block, "SeSz"));

    // A foreign state set on the data object is shown, and the size follows it: a JBOD shows
    // its raw size.
    _VX_PD_INFO foreign = record(41, 2);
    foreign.rawSize = 2097152;
    // The coerced size is 1022 MB, or 0.998 GB, while the raw size is exactly 1 GB. An expected
    // "1.000 GB" therefore proves that the raw size was used.
    foreign.coercedSize = 2093056;
    foreign.driveTypeFlags = kPdTypeForeign;
    PdDataMfi* pd = addDrive(foreign);
    ASSERT_EQ(0, pd->setFrnFwState(kPdSystem));
    json::Object shown;
    ASSERT_EQ(0, pd->PdInfo(shown));
    EXPECT_EQ("JBOD", text(shown, "State"));
    EXPECT_EQ("F", text(shown, "DG"));
    EXPECT_EQ("1.000 GB", text(shown, "Size"));

    // A tape drive has no summary block.
    _VX_PD_INFO tape = record(42, 3);
    // SCSI device type 1 is a sequential-access device, that is, a tape.
    tape.scsiDevType = 1;
    json::Object none;
    EXPECT_EQ(0, addDrive(tape)->PdInfo(none));
    EXPECT_TRUE(none.empty());
}

TEST_F(Reports, ATapeDriveGetsOneFlatObject) {
    _VX_PD_INFO r = record(60, 3);
    r.scsiDevType = 1;
    r.fwState = kPdOnline;
    r.linkSpeed = 0x80;
    r.deviceInterfaceType = kPdIfSas;
    r.sasAddr[0] = 0x5000ABCDull;
    PdDataMfi* tape = addDrive(r);
    // Replaces the bench's SCSI answers for this drive. A standard inquiry succeeds without
    // touching the buffer, page 0x80 gives the serial, and anything else fails with 45.
    provider.scsi = [](uint8_t, const std::vector<uint8_t>& cdb, uint8_t* data, uint32_t) {
        if (cdb[0] != 0x12) return 45;
        if (cdb[1] & 1) {
            if (cdb[2] != 0x80) return 45;
            const char page[] = "  TAPE01 \t";
            data[1] = 0x80;
            // The length is 10, without the NUL. The blanks and the tab around the serial are
            // there to be trimmed: the report must show plain "TAPE01".
            data[3] = sizeof(page) - 1;
            std::memcpy(data + 4, page, sizeof(page) - 1);
        }
        return 0;
    };
    json::Object answer;
    ASSERT_EQ(0, tape->PdInfoDetail(answer));
    ASSERT_EQ(1u, answer.size());  // no legend, no detail object
    const json::Object& flat = answer["Tape Drive /c0/e252/s3"];
    EXPECT_EQ("Tape", text(flat, "SCSI Device Type"));
    EXPECT_EQ("-", text(flat, "State"));
    EXPECT_EQ("Unknown", text(flat, "Link Speed"));  // the tape report knows the SAS speeds only
    EXPECT_EQ("TAPE01", text(flat, "SN"));
    EXPECT_EQ("0x5000abcd", text(flat, "SAS address"));
    EXPECT_TRUE(flat.find("Inquiry Data") != flat.end());
}

TEST_F(Reports, DriveFailureRecordBlock) {
    PdDataMfi* pd = addDrive(record(61, 4));
    std::vector<uint8_t> r(256, 0);
    // 0x05 sets bits 0 and 2 and leaves bit 1 clear, which the block shows as failure 1,
    // predictive failure 0 and install 1.
    r[3] = 0x05;
    // Bytes 10 to 13 form the version in hex without padding: 7, 0x1E, 0 and 3 read "7.1e.0.3".
    // Byte 12 keeps its zero from the fill.
    r[10] = 7;
    r[11] = 0x1E;
    r[13] = 3;
    std::memcpy(r.data() + 18, "BOARDNAME0123456", 16);  // all sixteen, no NUL
    provider.replies[VX_DCMD_PD_SMART_CARRIER_INFO_GET] = r;
    json::Object block;
    ASSERT_EQ(0, pd->PdSmartCarrierInfo(block));
    const json::Object& ctrl = block["Controller Info:"];
    const json::Integer& failure = ctrl["Drive Failure"];
    const json::Integer& predictive = ctrl["Drive Predictive Failure"];
    const json::Integer& install = ctrl["Drive Install"];
    EXPECT_EQ(1, failure.getValue());
    EXPECT_EQ(0, predictive.getValue());
    EXPECT_EQ(1, install.getValue());
    EXPECT_EQ(json::kIntHex, failure.getFlag());
    EXPECT_EQ("7.1e.0.3", text(ctrl, "Controller Firmware Version"));
    EXPECT_EQ("BOARDNAME0123456", text(ctrl, "Board Name"));
    // The rest of the record is zero: an empty text is shown as "N/A", while the address still
    // prints its sixteen digits.
    EXPECT_EQ("N/A", text(ctrl, "Board Assembly"));
    EXPECT_EQ("0000000000000000", text(ctrl, "SASAddress"));
    const json::Object& target = block["Target Info:"];
    EXPECT_EQ("0x0", text(target, "Device Power On Minutes"));
    EXPECT_EQ("0:0:0:0:0", text(target, "Time of Device Failure"));
    // Read afresh on every call; a failed read adds nothing.
    provider.statuses[VX_DCMD_PD_SMART_CARRIER_INFO_GET] = {3};
    json::Object none;
    EXPECT_EQ(3, pd->PdSmartCarrierInfo(none));
    EXPECT_TRUE(none.empty());
    // The failed read counts too, because process() logs a command before it looks up the status.
    EXPECT_EQ(2u, provider.count(VX_DCMD_PD_SMART_CARRIER_INFO_GET));
}

}  // namespace
}  // namespace pdtest

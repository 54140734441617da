// The IR3 event catalogue walked whole, and the description texts built from its rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "libs/quarrix_ir3/Ir3EventCatalogue.h"
#include "libs/quarrix_ir3/Ir3EventMap.h"

using namespace qxir3;

namespace {

// The conversions of a printf format in order ('s', 'd', 'x', 'l' for %lx), "%%" skipped.
std::string conversions(const char* format) {
    // Yields one letter per conversion, with width digits dropped, so "%s at %08lx" gives "sl". A
    // flag or precision mark is not skipped: it lands in the result as a letter and makes the
    // prefix check on the row fail.
    std::string out;
    for (const char* p = format; *p != 0; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p >= '0' && *p <= '9') ++p;
        // Takes the letter after 'l' together with it, so %lx counts as one argument and not two.
        if (*p == 'l') {
            out += 'l';
            ++p;
        } else {
            out += *p == 'x' ? 'x' : *p;
        }
        // A format ending in a lone '%' leaves p on the terminator; without this break the loop's
        // increment would step past the end of the string.
        if (*p == 0) break;
    }
    return out;
}

// What GenerateDescStr hands the format for each type it formats.
struct TypeShape {
    uint32_t type;
    const char* shape;
};
// The order of the letters is the order of the arguments: type 12 is "sl", a drive's text and then
// an LBA.
const TypeShape kShapes[] = {{1, "sss"},  {2, "s"},   {6, "slsl"}, {7, "ss"},   {8, "sss"},
                             {10, "s"},   {12, "sl"}, {13, "sls"}, {14, "ss"},  {15, "sss"},
                             {21, "sss"}, {22, "ss"}, {23, "sd"},  {26, "sll"}, {34, "s"}};

const char* shapeOf(uint32_t type) {
    for (const TypeShape& s : kShapes)
        if (s.type == type) return s.shape;
    // Null means the type has no shape listed here, and the caller then skips the format check for
    // that row.
    return nullptr;
}

}  // namespace

TEST(Ir3EventCatalogue, EveryRowIsItsCodeAndFitsItsArgumentType) {
    int obsolete = 0;
    for (uint32_t n = 0; n < kEventCodes; ++n) {
        const QX_EVT_DESC_S& row = qxir3_EventDescription[n];
        SCOPED_TRACE(n);
        // The tests below look rows up with the code as index, which works only while each row
        // sits at its own code.
        EXPECT_EQ(row.code, n);
        ASSERT_NE(row.text, nullptr);
        EXPECT_LT(std::strlen(row.text), 128u);
        EXPECT_GE(RowClass(row), -1);
        EXPECT_LE(RowClass(row), 4);
        EXPECT_EQ(RowLocale(row) & ~0xFFu, 0u);
        EXPECT_LE(row.argType, 57u);
        // Obsolete rows stay in the table as placeholders, so the rows after them keep index and
        // code equal.
        if (std::strcmp(row.text, "OBSOLETE") == 0) {
            ++obsolete;
            EXPECT_EQ(row.classLocale, 0u);
            EXPECT_EQ(row.argType, 0u);
        }
        // A row the formatter serves takes no more, and no other kinds, than the formatter gives it.
        const char* shape = shapeOf(row.argType);
        if (shape != nullptr) {
            // rfind at position 0 is a prefix test: under "sss" a row may use "ss", since printf
            // ignores surplus arguments, but "sd" or a fourth conversion would read a wrong or
            // absent one.
            EXPECT_EQ(std::string(shape).rfind(conversions(row.text), 0), 0u) << row.text;
        }
    }
    EXPECT_GE(obsolete, 1);
    EXPECT_EQ(qxir3_DiagEvtDescription[0].code, 0xFFFFu);
    EXPECT_EQ(RowLocale(qxir3_DiagEvtDescription[0]), 0x0020);
    EXPECT_EQ(RowClass(qxir3_DiagEvtDescription[0]), 2);
    EXPECT_STREQ(qxir3_DiagEvtDescription[0].text, "Diagnostic trigger fired");
}

TEST(Ir3EventCatalogue, RowsTheMappingProducesCarryTheirClassLocaleAndFlags) {
    struct Row {
        uint32_t code;
        int cls;
        uint16_t locale;
        uint8_t flags;
        uint32_t type;
    };
    // Code 52 shows that the class is signed: it has to read as -1, not 255.
    const Row rows[] = {{0, 0, 0x0020, 0x00, 16},   {52, -1, 0x0001, 0x00, 7},  {81, 0, 0x0001, 0x80, 8},
                        {109, 3, 0x0002, 0x00, 12}, {135, 0, 0x0042, 0x04, 22}, {189, 1, 0x0006, 0x02, 10},
                        {288, 0, 0x0012, 0x02, 34}, {300, 0, 0x0002, 0x01, 10}};
    for (const Row& r : rows) {
        const QX_EVT_DESC_S& row = qxir3_EventDescription[r.code];
        SCOPED_TRACE(r.code);
        EXPECT_EQ(RowClass(row), r.cls);
        EXPECT_EQ(RowLocale(row), r.locale);
        EXPECT_EQ(RowFlags(row), r.flags);
        EXPECT_EQ(row.argType, r.type);
    }
}

TEST(Ir3EventDescription, EachArgumentTypeFormatsItsPieces) {
    const uint32_t pd = 0x0302000Au;  // device 0x0A, enclosure 2, slot 3
    char text[kDescBuffer];
    auto row = [](uint32_t code) { return qxir3_EventDescription[code].text; };
    struct Case {
        std::string got;
        const char* want;
    };
    // Each result is copied into a string because every run overwrites the same text buffer.
    std::vector<Case> cases;
    auto run = [&](const char* want, auto... args) {
        // The 0x55 fill makes a missing terminator show up as trailing 'U's, while the zero first
        // byte lets a call that writes nothing compare equal to "".
        std::memset(text, 0x55, sizeof(text));
        text[0] = 0;
        GenerateDescStr(text, args...);
        cases.push_back({text, want});
    };
    // After the format comes the number of arguments. A 64-bit value counts as one there but is
    // passed as two words, low word first, so type 12 says 2 and is followed by three words.
    run("Created LD 05", 2u, row(138), 1u, 5u);
    // The low half of the progress word is a fraction of 65535 and the high half the seconds.
    // 32767 is 49.999 percent and prints as 49.99, so the value is cut, not rounded.
    run("Background Initialization progress on LD 01 is 49.99%(12s)", 7u, row(52), 2u, 1u, (12u << 16) | 32767u);
    run("Rebuild progress on PD 0a(e2/s3) is 100.00%(65535s)", 14u, row(103), 2u, pd, 0xFFFFFFFFu);
    run("State change on LD 02 from OPTIMAL(3) to DEGRADED(2)", 8u, row(81), 3u, 2u, 3u, 2u);
    run("State change on LD 02 from UNKNOWN(9) to OFFLINE(0)", 8u, row(81), 3u, 2u, 9u, 0u);
    run("State change on PD 0a(e2/s3) from ONLINE(18) to FAILED(11)", 15u, row(114), 3u, pd, 0x18u, 0x11u);
    run("Unrecoverable medium error during rebuild on PD 0a(e2/s3) at 1234", 12u, row(109), 2u, pd, 0x1234u, 0u);
    // An LBA past 32 bits prints as all ones.
    run("Unrecoverable medium error during rebuild on PD 0a(e2/s3) at ffffffff", 12u, row(109), 2u, pd, 1u, 1u);
    // The volume is passed before the drive, although the text names the drive first.
    run("Consistency Check detected uncorrectable multiple medium errors (PD 0a(e2/s3) at 10 on LD 04)", 13u, row(60),
        3u, 4u, pd, 0x10u, 0u);
    run("Background Initialization corrected medium error (LD 01 at 20, PD 0a(e2/s3) at 30)", 6u, row(47), 4u, 1u, pd,
        0x20u, 0u, 0x30u, 0u);
    run("Global Hot Spare created on PD 0a(e2/s3) (global)", 22u, row(135), 1u, pd);
    run("Bad block reassigned on PD 0a(e2/s3) at 7 to 8", 26u, row(226), 3u, pd, 7u, 0u, 8u, 0u);
    run("Redundant path broken for Path: 1 (PD: PD 0a(e2/s3) SasAddr: 5000c50012345678)", 34u, row(289), 3u, pd, 1u,
        0x12345678u, 0x5000c500u);
    // A count other than the type's, or a type without a layout, writes nothing.
    run("", 2u, row(138), 2u, 5u, 6u);
    run("", 27u, row(223), 2u, 1u, 2u);
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Ir3EventDescription, SenseAndPropertyBlocks) {
    char text[kDescBuffer] = {0};
    // 88 bytes are an 8-byte header, 16 bytes of CDB from offset 8 and 64 bytes of sense data from
    // offset 24.
    uint8_t block[88] = {0};
    block[4] = 2;  // CDB length
    block[5] = 3;  // sense length
    block[8] = 0x28;
    block[9] = 0x01;
    block[24] = 0x70;
    block[26] = 0x03;
    GenerateDescStr(text, 1, qxir3_EventDescription[113].text, 2, 0x0001000Bu, block);
    EXPECT_STREQ(text, "Unexpected sense: PD 0b(e1/s0), CDB: 28 01, Sense: 70 00 03");

    // Lengths the device reports beyond the areas are cut to 16 and 64 bytes.
    block[4] = 0xFF;
    block[5] = 0xFF;
    GenerateDescStr(text, 1, qxir3_EventDescription[113].text, 2, 0x0001000Bu, block);
    std::string s(text);
    // Each byte prints as a space and two hex digits, hence three characters per byte; the 4 is
    // the length of "CDB:".
    std::string cdb = s.substr(s.find("CDB:") + 4, s.find(", Sense:") - s.find("CDB:") - 4);
    EXPECT_EQ(cdb.size(), 16u * 3);
    // The search is case-sensitive, so it passes over the "sense:" in "Unexpected sense:" and
    // finds the label of the data.
    EXPECT_EQ(s.size() - (s.find("Sense:") + 6), 64u * 3);

    uint8_t before[32] = {0}, after[32] = {0};
    before[0] = after[0] = 3;
    before[22] = 1;
    after[22] = 2;
    after[23] = 0x10;
    // The text shows the values of the second block: dc is 2, not the 1 of the first.
    GenerateDescStr(text, 21, qxir3_EventDescription[73].text, 3, 3u, before, after);
    EXPECT_STREQ(text, "LD 03 Properties updated to [ID=03,cp=10,ap=0,dc=2,dbgi=0]");
}

TEST(Ir3EventTime, LogTimeStamps) {
    EXPECT_EQ(ConvertLogTimeStamp(0), 0u);
    // A small nonzero stamp is not divided down to seconds but kept under a top byte of 0xFF; 120
    // is 0x78.
    EXPECT_EQ(ConvertLogTimeStamp(120), 0xFF000078u);
    // Milliseconds since 1970: 2000-01-01 plus 100 s, shifted by the local offset.
    uint64_t ms = (946684800ull + 100) * 1000;
    // Taking the offset from getLocalTime keeps the test independent of the machine's zone: 100 in
    // UTC, 3700 one hour east.
    uint32_t local = getLocalTime(946684800 + 100) - 946684800u;
    EXPECT_EQ(ConvertLogTimeStamp(ms), local);
    EXPECT_NE(GetCurrentEventTime(), 0u);
}

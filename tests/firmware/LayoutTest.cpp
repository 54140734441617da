// Firmware record layouts: section positions of the configuration record, the LD reference,
// the bounds a record must keep, the capability-bit table and the BIOS checksum.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "firmware/ConfigData.h"
#include "firmware/CtrlInfo.h"
#include "firmware/CtrlProps.h"
#include "firmware/LdRecords.h"

namespace {

// Checks the byte arithmetic of firmware records and the checks that guard reading them. A
// configuration record is a 32-byte header followed by arrays, LDs and spares, and the layout
// decides how long an array record is. Later sections therefore move with both the layout and the
// counts before them. The remaining tests cover the packed LD reference, the table that names
// capability bits by byte and mask, and the BIOS checksum.
TEST(ConfigLayout, SectionsFollowTheHeaderByTheControllersLayout) {
    struct Case {
        ArrayLayout layout;
        uint32_t arrays, lds, spares;
        uint32_t firstLd, firstSpare, size;
    };
    // An array takes 544 bytes in the Extended layout and 288 in the Standard one, an LD 256 and a
    // spare 40. In the last row the LDs start at 32 + 2 * 544 = 1120, the spares at 1120 + 3 * 256
    // = 1888, and the record ends at 1888 + 2 * 40 = 1968. Without spares, firstSpare equals the
    // size.
    const Case cases[] = {
        {ArrayLayout::Extended, 3, 1, 0, 1664, 1920, 1920},
        {ArrayLayout::Standard, 3, 1, 0, 896, 1152, 1152},
        {ArrayLayout::Standard, 0, 0, 1, 32, 32, 72},  // one global spare only
        {ArrayLayout::Extended, 2, 3, 2, 1120, 1888, 1968},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.layout) << " " << c.arrays << "/" << c.lds);
        EXPECT_EQ(c.firstLd, configLdOffset(c.layout, c.arrays, 0));
        EXPECT_EQ(c.firstSpare, configSpareOffset(c.layout, c.arrays, c.lds, 0));
        EXPECT_EQ(c.size, configRecordSize(c.layout, c.arrays, c.lds, c.spares));
    }
    // Array records step by the layout's size.
    EXPECT_EQ(32u + 2 * 544, configArrayOffset(ArrayLayout::Extended, 2));
}

TEST(ConfigLayout, TheSecondReadIsSizedByEveryCount) {
    // No LD and three spares still needs room for all arrays, not for one.
    VX_CONFIG_HEADER h{};
    // The LD count stays zero, so the expected lengths are 728 bytes for Standard and 1240 for
    // Extended.
    h.arrayCount = 2;
    h.sparesCount = 3;
    EXPECT_EQ(32u + 2 * 288 + 3 * 40, configSecondReadLength(h, ArrayLayout::Standard));
    EXPECT_EQ(32u + 2 * 544 + 3 * 40, configSecondReadLength(h, ArrayLayout::Extended));
}

TEST(LdReference, TargetIdZeroAndTheSequenceNumberLittleEndian) {
    uint32_t ref = ldReference(5, 0x0102);
    uint8_t bytes[4];
    // Copying the bytes out checks the stored order: target 5, a zero byte, then 0x0102 with its
    // low byte first.
    std::memcpy(bytes, &ref, sizeof(bytes));
    EXPECT_EQ(std::vector<uint8_t>({5, 0, 2, 1}), std::vector<uint8_t>(bytes, bytes + 4));
    EXPECT_EQ(5, ldReferenceTarget(ref));
    EXPECT_EQ(0x0102, ldReferenceSeqNum(ref));
}

// A record with one array of `drives` drives, one LD of `spans` spans and one spare.
std::vector<uint8_t> record(ArrayLayout layout, uint16_t drives, uint8_t spans, uint8_t spareArrays) {
    // The vector starts zeroed and is exactly as long as the counts require: 616 bytes for
    // Standard, 872 for Extended. Header size, counts and record sizes agree, so a test can break
    // one of them at a time.
    std::vector<uint8_t> r(configRecordSize(layout, 1, 1, 1));
    VX_CONFIG_HEADER h{};
    h.size = static_cast<uint32_t>(r.size());
    h.arrayCount = 1;
    h.arraySize = static_cast<uint16_t>(arrayRecordSize(layout));
    h.logDrvCount = 1;
    h.logDrvSize = 256;
    h.sparesCount = 1;
    h.sparesSize = 40;
    std::memcpy(r.data(), &h, sizeof(h));
    ConfigArray a{};
    a.numDrives = drives;
    a.arrayRef = 7;
    writeConfigArray(r.data(), layout, 0, a);
    // The span count is written at byte 37 of the LD record and the number of arrays at byte 7 of
    // the spare, both as raw bytes.
    r[configLdOffset(layout, 1, 0) + 32 + 5] = spans;
    r[configSpareOffset(layout, 1, 1, 0) + 7] = spareArrays;
    return r;
}

TEST(ConfigCheck, ARecordIsWalkedOnlyWithinItsBytes) {
    for (ArrayLayout layout : {ArrayLayout::Standard, ArrayLayout::Extended}) {
        SCOPED_TRACE(static_cast<int>(layout));
        std::vector<uint8_t> good = record(layout, 2, 1, 1);
        EXPECT_EQ(ConfigCheck::Ok, checkConfig(good.data(), static_cast<uint32_t>(good.size()), layout));
        EXPECT_EQ(7, readConfigArray(good.data(), layout, 0).arrayRef);
        EXPECT_EQ(2, readConfigArray(good.data(), layout, 0).numDrives);

        // Fewer bytes than the header says.
        EXPECT_EQ(ConfigCheck::TooShort, checkConfig(good.data(), static_cast<uint32_t>(good.size()) - 1, layout));
        // 16 bytes do not hold even the 32-byte header, so the length has to be tested before the
        // header's counts are used.
        EXPECT_EQ(ConfigCheck::TooShort, checkConfig(good.data(), 16, layout));
        // Counts beyond the record's size.
        std::vector<uint8_t> counts = good;
        // The header's size field still matches the buffer after this change, so the length test
        // passes and the counts are what fails.
        counts[12] = 2;
        EXPECT_EQ(ConfigCheck::CountsExceedSize,
                  checkConfig(counts.data(), static_cast<uint32_t>(counts.size()), layout));
        // The other layout's array size.
        ArrayLayout other = layout == ArrayLayout::Standard ? ArrayLayout::Extended : ArrayLayout::Standard;
        // A Standard record of 616 bytes is also shorter than the 872 the Extended layout would
        // need, yet the expected answer names the record sizes.
        EXPECT_EQ(ConfigCheck::WrongRecordSizes, checkConfig(good.data(), static_cast<uint32_t>(good.size()), other));

        // One count is raised in each record: 33 drives, 9 spans or 17 arrays for the spare. The
        // other two keep values that passed above, so each answer must name the section with the
        // raised count.
        std::vector<uint8_t> drives = record(layout, 33, 1, 1), spans = record(layout, 2, 9, 1),
                             spares = record(layout, 2, 1, 17);
        EXPECT_EQ(ConfigCheck::BadArray, checkConfig(drives.data(), static_cast<uint32_t>(drives.size()), layout));
        EXPECT_EQ(ConfigCheck::BadLd, checkConfig(spans.data(), static_cast<uint32_t>(spans.size()), layout));
        EXPECT_EQ(ConfigCheck::BadSpare, checkConfig(spares.data(), static_cast<uint32_t>(spares.size()), layout));
    }
}

TEST(CtrlInfoBits, EveryBitNamedOnceInsideTheRecord) {
    std::set<std::string> names;
    std::set<std::pair<uint16_t, uint8_t>> places;
    for (uint32_t i = 0; i < ctrlInfoBitCount; ++i) {
        const CtrlInfoBit& b = ctrlInfoBits[i];
        EXPECT_TRUE(names.insert(b.name).second) << b.name;
        // Two names may share a byte but not the same byte and mask together, since setting one
        // would then set the other.
        EXPECT_TRUE(places.insert({b.byte, b.mask}).second) << b.name;
        EXPECT_LT(b.byte, sizeof(VX_CTRL_INFO)) << b.name;
        // A zero mask would select no bit, so setting it would have no effect.
        EXPECT_NE(0, b.mask) << b.name;
    }
    // The total is fixed here, so adding or dropping a table entry means changing this number too.
    EXPECT_EQ(223u, ctrlInfoBitCount);

    // A bit set changes its byte only.
    VX_CTRL_INFO info{};
    setCtrlInfoBit(info, kCtrlInfo_supportArrayExt, true);
    setCtrlInfoBit(info, kCtrlInfo_supportCtrlInfoExtended, true);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&info);
    // Comparing the whole byte with 0x01 also shows that its other seven bits stayed clear.
    EXPECT_EQ(0x01, bytes[2044]);
    EXPECT_EQ(0x01, bytes[2120]);
    // The lookup returns a pointer into ctrlInfoBits itself, so addresses can be compared; an
    // unknown name gives null.
    EXPECT_EQ(&ctrlInfoBits[kCtrlInfo_memoryPresent], findCtrlInfoBit("memoryPresent"));
    EXPECT_EQ(nullptr, findCtrlInfoBit("noSuchBit"));
}

TEST(BiosData, ChecksumMakesTheBytesSumToZero) {
    VX_BIOS_DATA bios{};
    EXPECT_EQ(0x00, biosChecksum(bios));
    bios.bootTargetId = 1;
    // The checksum is what brings the byte sum to a multiple of 256: 1 + 0xFF = 256.
    EXPECT_EQ(0xFF, biosChecksum(bios));
    bios.checksum = 0xFF;
    EXPECT_TRUE(biosChecksumValid(bios));
    // Changing a field after the checksum was stored makes the record invalid until the checksum
    // is computed again.
    bios.biosABS = 3;
    EXPECT_FALSE(biosChecksumValid(bios));
}

}  // namespace

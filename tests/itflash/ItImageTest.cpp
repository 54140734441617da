// The IT library's image helpers: package split, component CRC, status names, decimal parse,
// and the PSoC dialogue's frames.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "firmware/PsocBoot.h"
#include "libs/quarrix_it/ItBios.h"
#include "libs/quarrix_it/ItImage.h"
#include "libs/quarrix_it/ItState.h"

using namespace qxit;

namespace {

// A package whose entries are (image type, size); images follow the entry table back to back.
std::vector<uint8_t> package(const std::vector<std::pair<uint8_t, uint32_t>>& entries) {
    std::vector<uint8_t> p(56 + 16 * entries.size(), 0);
    wr32(p.data(), 0, kPackageWord0);
    wr32(p.data(), 4, kPackageWord1);
    p[8] = 2;
    p[52] = static_cast<uint8_t>(entries.size());
    uint32_t at = static_cast<uint32_t>(p.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        p[56 + 16 * k] = entries[k].first;
        wr32(p.data(), 56 + 16 * k + 4, at);
        wr32(p.data(), 56 + 16 * k + 8, entries[k].second);
        at += entries[k].second;
    }
    p.resize(at + 1, 0xA5);
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i) sum = static_cast<uint8_t>(sum + p[i]);
    p.back() = static_cast<uint8_t>(0x100 - sum);
    return p;
}

QxLibCmdParam packetOf(std::vector<uint8_t>& image) {
    QxLibCmdParam packet = {};
    packet.cmdType = 1;
    packet.cmd = 3;
    packet.dataSize = static_cast<uint32_t>(image.size());
    packet.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image.data()));
    return packet;
}

}  // namespace

TEST(ItImage, APackageFlashesItsTypeOneFirmwareLast) {
    std::vector<uint8_t> p = package({{1, 64}, {2, 32}, {3, 16}});
    QxLibCmdParam packet = packetOf(p);
    QxLibCmdParam out[kMaxPackageImages];
    uint32_t count = 0;
    ASSERT_EQ(QX_SUCCESS, ImageDecode(&packet, out, &count));
    ASSERT_EQ(3u, count);
    const uint32_t sizes[] = {32, 16, 64};
    const uint8_t types[] = {1, 3, 0};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sizes[i], out[i].dataSize) << i;
        EXPECT_EQ(types[i], out[i].cmdParam_1b[0]) << i;
    }
    EXPECT_EQ(packet.pData + 56 + 48, out[2].pData);
}

TEST(ItImage, PackageRefusals) {
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        uint32_t status;
    };
    std::vector<uint8_t> badSum = package({{0, 8}});
    badSum[60] ^= 1;
    std::vector<uint8_t> badType = package({{7, 8}});
    std::vector<uint8_t> kind = package({{0, 8}});
    kind[8] = 9;
    kind.back() = static_cast<uint8_t>(kind.back() - 7);
    const Case cases[] = {
        {"checksum", badSum, QX_ERR_IMAGE_CHECKSUM},
        {"image type 7", badType, QX_ERR_DOWNGRADE_NOT_POSSIBLE},
        {"package type 9", kind, QX_ERR_IMAGE_CHECKSUM},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = c.image;
        QxLibCmdParam packet = packetOf(image);
        QxLibCmdParam out[kMaxPackageImages];
        uint32_t count = 0;
        EXPECT_EQ(c.status, ImageDecode(&packet, out, &count)) << c.name;
    }
    std::vector<uint8_t> empty = package({});
    QxLibCmdParam packet = packetOf(empty);
    QxLibCmdParam out[kMaxPackageImages];
    uint32_t count = 9;
    EXPECT_EQ(QX_SUCCESS, ImageDecode(&packet, out, &count));
    EXPECT_EQ(0u, count);
}

TEST(ItImage, AnEntryOutsideThePackageIsRefused) {
    std::vector<uint8_t> p = package({{0, 8}});
    const uint8_t before = static_cast<uint8_t>(p[56 + 8] + p[56 + 9] + p[56 + 10] + p[56 + 11]);
    wr32(p.data(), 56 + 8, 0x00FF0000);
    const uint8_t after = static_cast<uint8_t>(p[56 + 8] + p[56 + 9] + p[56 + 10] + p[56 + 11]);
    p.back() = static_cast<uint8_t>(p.back() + before - after);
    QxLibCmdParam packet = packetOf(p);
    QxLibCmdParam out[kMaxPackageImages];
    uint32_t count = 0;
    EXPECT_EQ(QX_ERR_IMAGE_CHECKSUM, ImageDecode(&packet, out, &count));
}

TEST(ItImage, TheComponentCrcSkipsItsOwnBytesAndStaysInsideTheComponent) {
    std::vector<uint8_t> c(512, 0);
    for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<uint8_t>(i * 7);
    wr32(c.data(), 24, 300);
    const uint32_t crc = Crc32Update(c.data() + 60, 240, Crc32Compute(c.data(), 56));
    wr32(c.data(), 56, crc);
    EXPECT_TRUE(IsImageCrcGood(c.data(), 512));
    c[400] ^= 1;  // beyond the component's length
    EXPECT_TRUE(IsImageCrcGood(c.data(), 512));
    c[100] ^= 1;
    EXPECT_FALSE(IsImageCrcGood(c.data(), 512));
    c[100] ^= 1;
    EXPECT_FALSE(IsImageCrcGood(c.data(), 299)) << "a component longer than the image";
    EXPECT_EQ(0xCBF43926u ^ 0xFFFFFFFFu, Crc32Update(reinterpret_cast<const uint8_t*>("123456789"), 9, 0xFFFFFFFF));
}

TEST(ItImage, StatusNamesAndDecimalTexts) {
    EXPECT_STREQ("IOC Busy", GetIocStatusName(0x02));
    EXPECT_STREQ("Diagnostic Buffer Released", GetIocStatusName(0xA0));
    EXPECT_STREQ("", GetIocStatusName(0x05));
    int named = 0;
    for (uint32_t code = 0; code < 0x100; ++code) named += GetIocStatusName(code)[0] != '\0';
    EXPECT_EQ(29, named);
    struct Case {
        const char* text;
        uint32_t value;
        bool ok;
    };
    const Case cases[] = {{"12", 12, true},
                          {"1x", 1, false},
                          {"", 0, false},
                          {"1a", 1, false},
                          {"00000016", 16, true},
                          {"4294967295", 4294967295u, true},
                          {"4294967296", 429496729, false}};
    for (const Case& c : cases) {
        uint32_t v = 77;
        EXPECT_EQ(c.ok, ConvertDec(c.text, &v)) << c.text;
        EXPECT_EQ(c.value, v) << c.text;
    }
}

TEST(PsocBoot, FramesRoundTripAndRefuseDamage) {
    const uint8_t payload[] = {1, 2, 3, 250};
    for (uint8_t kind : {psocboot::kCheckSum, psocboot::kCheckComplement}) {
        uint8_t frame[32];
        const size_t n = psocboot::buildFrame(psocboot::kVerify, payload, sizeof(payload), kind, frame, sizeof(frame));
        ASSERT_EQ(sizeof(payload) + psocboot::kFrameOverhead, n);
        uint8_t code = 0;
        const uint8_t* body = nullptr;
        size_t got = 0;
        ASSERT_TRUE(psocboot::parseFrame(frame, n, kind, &code, &body, &got));
        EXPECT_EQ(psocboot::kVerify, code);
        EXPECT_EQ(0, std::memcmp(payload, body, sizeof(payload)));
        EXPECT_FALSE(psocboot::parseFrame(frame, n, kind ^ 1, &code, &body, &got)) << "the other check kind";
        frame[5] ^= 1;
        EXPECT_FALSE(psocboot::parseFrame(frame, n, kind, &code, &body, &got));
        frame[2] = 200;
        EXPECT_FALSE(psocboot::parseFrame(frame, n, kind, &code, &body, &got)) << "a length past the frame";
    }
    uint8_t small[8];
    EXPECT_EQ(0u, psocboot::buildFrame(psocboot::kSendData, payload, sizeof(payload), 0, small, sizeof(small)));
    const uint8_t row[] = {0x10, 0x20, 0xD0};
    EXPECT_EQ(0x00, psocboot::rowCheck(row, sizeof(row)));
}

namespace {

// One option-ROM image of 512 bytes: PCIR at 0x40 for device 0x00E6 and the code type.
std::vector<uint8_t> romImage(uint8_t code) {
    std::vector<uint8_t> r(512, 0x11);
    wr16(r.data(), 0, 0xAA55);
    wr16(r.data(), 24, 0x40);
    std::memcpy(r.data() + 0x40, "PCIR", 4);
    wr16(r.data(), 0x40 + 6, 0x00E6);
    wr16(r.data(), 0x40 + 16, 1);
    r[0x40 + 20] = code;
    r[0x40 + 21] = 0;
    return r;
}

}  // namespace

TEST(ItBios, VerificationByCodeType) {
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        uint8_t code;
        uint32_t status;
    };
    std::vector<uint8_t> blank = romImage(0);
    wr16(blank.data(), 0, 0xBB55);
    blank[0x40] = 'X';
    std::vector<uint8_t> farPcir = romImage(0);
    wr16(farPcir.data(), 24, 500);
    std::vector<uint8_t> what = romImage(1);
    std::memcpy(what.data() + 0x100, "\x40\x28\x23\x29 FCode", 10);
    const Case cases[] = {
        {"a blank image", blank, kCodeX86, QX_SUCCESS},
        {"FCODE without a what-string skips the checksum", romImage(1), kCodeFcode, QX_SUCCESS},
        {"EFI without a what-string skips the checksum", romImage(3), kCodeEfi, QX_SUCCESS},
        {"x86 is always summed", romImage(0), kCodeX86, QX_ERR_BIOS_CHECKSUM},
        {"FCODE with a what-string is summed", what, kCodeFcode, QX_ERR_BIOS_CHECKSUM},
        {"a PCIR past the image", farPcir, kCodeX86, QX_ERR_BIOS_IMAGE},
        {"the wrong code type", romImage(3), kCodeX86, QX_ERR_BIOS_IMAGE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, verifyBiosFcodeImage(0x00E6, c.image.data(), 512, c.code, false)) << c.name;
    EXPECT_EQ(QX_ERR_BIOS_IMAGE, verifyBiosFcodeImage(0x0097, romImage(1).data(), 512, kCodeFcode, false));
    EXPECT_EQ(QX_SUCCESS, verifyBiosFcodeImage(0x0097, romImage(3).data(), 512, kCodeEfi, false));
}

TEST(ItBios, FixUpSumsToZeroAndMarksOnlyTheLastImage) {
    for (bool last : {true, false}) {
        std::vector<uint8_t> r = romImage(0);
        wr16(r.data(), 0x40 + 6, 0x0001);
        r[0x40 + 21] = last ? 0 : 0x80;
        EXPECT_EQ(1, fixupBiosFcodeImage(0x00E6, r.data(), 512, last));
        uint8_t sum = 0;
        for (uint8_t b : r) sum = static_cast<uint8_t>(sum + b);
        EXPECT_EQ(0, sum);
        EXPECT_EQ(last, (r[0x40 + 21] & 0x80) != 0);
        EXPECT_EQ(0x00E6, rd16(r.data(), 0x40 + 6));
        EXPECT_EQ(QX_SUCCESS, verifyBiosFcodeImage(0x00E6, r.data(), 512, kCodeX86, false));
    }
}

TEST(ItBios, ARegionSplitsByCodeTypeAndAZeroLengthEndsIt) {
    std::vector<uint8_t> region = romImage(0);
    std::vector<uint8_t> fcode = romImage(1);
    region.insert(region.end(), fcode.begin(), fcode.end());
    std::vector<uint8_t> zero = romImage(3);
    wr16(zero.data(), 0x40 + 16, 0);
    region.insert(region.end(), zero.begin(), zero.end());
    CoreImages parts;
    GetCoreImage(region.data(), static_cast<uint32_t>(region.size()), &parts);
    EXPECT_EQ(512u, parts.x86.size());
    EXPECT_EQ(512u, parts.fcode.size());
    EXPECT_TRUE(parts.efi.empty());
    EXPECT_EQ(512u, parts.extra.size());
}

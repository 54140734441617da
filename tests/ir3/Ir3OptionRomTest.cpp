// Option-ROM images on an IR3 adapter over the simulated driver: the checks of a file, the flash
// of one kind that carries the other kinds in flash over, the read-back of one kind, the version
// words and the region walks that must end on a malformed region.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ir3/Ir3SimDriver.h"
#include "ir3/Ir3TestHost.h"
#include "libs/quarrix_ir3/Ir3Flash.h"
#include "libs/quarrix_ir3/Ir3OptionRom.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"
#include "qxcore/QxBiosVersion.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;
using Bytes = std::vector<uint8_t>;

namespace {

const uint32_t kIr = 0x04000000;
// The default adapter's PCI device id, one of the option-ROM device family.
const uint16_t kDevice = 0x00E6;
const uint32_t kPcir = 0x1C;

Ir3SimDriver platform;

void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint8_t byteSum(const Bytes& b, size_t from, size_t to) {
    uint8_t s = 0;
    for (size_t i = from; i < to; ++i) s = static_cast<uint8_t>(s + b[i]);
    return s;
}

void balance(Bytes& b) { b.back() = static_cast<uint8_t>(b.back() - byteSum(b, 0, b.size())); }

// One option-ROM image: ROM signature, PCIR at 0x1C (structure revision 3), text at 0x40, byte sum 0.
struct Rom {
    uint8_t code = kRomX86;
    uint16_t revision = 0x0100;
    uint16_t device = kDevice;
    uint16_t blocks = 1;
    std::string text;
    bool last = false;
    uint8_t vendor[2] = {0, 0};

    Bytes build() const {
        Bytes b(512u * blocks, 0);
        b[0] = 0x55;
        b[1] = 0xAA;
        if (code == kRomEfi) {
            b[4] = 0xF1;
            b[5] = 0x0E;
            put16(b, 26, 0x0042);
        }
        put16(b, 24, kPcir);
        std::memcpy(&b[kPcir], "PCIR", 4);
        put16(b, kPcir + 6, device);
        b[kPcir + 12] = 3;
        put16(b, kPcir + 16, blocks);
        put16(b, kPcir + 18, revision);
        b[kPcir + 20] = code;
        b[kPcir + 21] = last ? 0x80 : 0;
        b[kPcir + 28] = vendor[0];
        b[kPcir + 29] = vendor[1];
        std::memcpy(&b[0x40], text.data(), text.size());
        balance(b);
        return b;
    }
};

Rom x86(uint16_t revision, uint16_t device = kDevice) {
    Rom r;
    r.revision = revision;
    r.device = device;
    r.vendor[0] = 0x39;
    r.vendor[1] = 0x01;
    return r;
}
Rom efi(uint16_t revision, uint16_t device = kDevice) {
    Rom r;
    r.code = kRomEfi;
    r.revision = revision;
    r.device = device;
    return r;
}
Rom fcode(const std::string& text) {
    Rom r;
    r.code = kRomFcode;
    r.text = text;
    return r;
}

// A companion image of the x86 (owner 1) or EFI (owner 3) BIOS; its PCIR sits behind byte 59.
Bytes companion(uint8_t owner, uint8_t fill) {
    Bytes b(512, fill);
    b[0] = 0x55;
    b[1] = 0xAA;
    std::memcpy(&b[4], "QENL", 4);
    put16(b, 24, 0x80);
    b[52] = 2;
    b[59] = static_cast<uint8_t>(owner << 4);
    std::memcpy(&b[0x80], "PCIR", 4);
    put16(b, 0x80 + 6, 0x1234);
    put16(b, 0x80 + 16, 1);
    b[0x80 + 20] = kRomCompanion;
    balance(b);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::string hex(const Bytes& b) { return simcore::toHex(b.data(), b.size()); }

Bytes fromHex(const std::string& h) {
    Bytes b(h.size() / 2, 0);
    simcore::fromHex(h, b.data(), b.size());
    return b;
}

json hostWithRegion(const Bytes* region) {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    json& a = h["adapters"][0];
    a["type"] = 6;
    a["facts"]["capabilities"] = 0x100C;
    Bytes firmware(512, 0);
    firmware[23] = 14;
    a["images"] = {{"1", hex(firmware)}, {"10", 16 << 20}};
    if (region != nullptr) a["images"]["2"] = hex(*region);
    return h;
}

// The "BIOS" image component of the controller-information record, or "" without one.
std::string biosComponent(const Bytes& info) {
    const uint32_t count = rd32(info.data(), 180);
    std::string found;
    for (uint32_t i = 0; i < count && i < 8; ++i) {
        const char* entry = reinterpret_cast<const char*>(info.data() + 184 + 72 * i);
        if (std::strncmp(entry, "BIOS", 4) == 0) found = entry + 8;
    }
    return found;
}

class Ir3OptionRom : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int status = -1;
        std::vector<uint8_t> list;
        dir = ir3test::startLibrary("ir3rom", hostWithRegion(nullptr), &platform, &status, &list);
        statePath = dir + "/driver.json";
        ASSERT_EQ(0, status);
        ASSERT_EQ(kIr, rd32(list.data(), 4));
    }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }

    static int send(uint8_t type, uint8_t cmd, uint32_t ctrlId, void* data, uint32_t size) {
        QxLibCmdParam p = makeLibPacket(type, cmd, ctrlId, data, size);
        return ProcessLibCommandIR3(&p);
    }
    static int flash(Bytes file, uint8_t type) {
        QxLibCmdParam p = makeLibPacket(1, 3, kIr, file.data(), static_cast<uint32_t>(file.size()));
        p.cmdParam_1b[8] = type;
        return ProcessLibCommandIR3(&p);
    }
    static void setRegion(const Bytes& region) { setState(hostWithRegion(&region)); }
    static void setState(const json& s) {
        Driver::instance().flush();
        std::ofstream(statePath) << s.dump();
    }
    static json adapter() {
        Driver::instance().flush();
        std::ifstream in(statePath);
        return json::parse(in)["adapters"][0];
    }
    static Bytes region() { return fromHex(adapter()["images"]["2"].get<std::string>()); }
    static std::string bios() {
        Bytes info(2464, 0);
        EXPECT_EQ(0, send(1, 0, kIr, info.data(), static_cast<uint32_t>(info.size())));
        return biosComponent(info);
    }

    static std::string dir, statePath;
};
std::string Ir3OptionRom::dir, Ir3OptionRom::statePath;

TEST(Ir3OptionRomTable, TheDeviceFamilyAndTheEfiRangesAreOneGeneration) {
    std::vector<uint16_t> family;
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
        if (GetDeviceFamily(static_cast<uint16_t>(id)) == 6) family.push_back(static_cast<uint16_t>(id));
    ASSERT_EQ(16u, family.size());
    std::vector<uint16_t> efiIds;
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
        if (IsPciDeviceIdCompatible(static_cast<uint16_t>(id), 0, kRomEfi)) efiIds.push_back(static_cast<uint16_t>(id));
    ASSERT_EQ(18u, efiIds.size());
    // Two runs of consecutive ids, eight and ten long; the family lies inside them.
    size_t runs = 1;
    for (size_t i = 1; i < efiIds.size(); ++i) runs += efiIds[i] != efiIds[i - 1] + 1;
    EXPECT_EQ(2u, runs);
    for (uint16_t id : family) EXPECT_TRUE(IsPciDeviceIdCompatible(id, 0, kRomEfi)) << id;
    // Outside the family every id is its own.
    EXPECT_EQ(0x1234u + 100, GetDeviceFamily(0x1234));
}

TEST(Ir3OptionRomChecks, FilesAreCheckedInOrder) {
    Bytes badSum = x86(0x0100).build();
    badSum[100] ^= 1;
    Bytes fcodeBadSumNoWhat = fcode("plain text").build();
    fcodeBadSumNoWhat[100] ^= 1;
    Bytes fcodeBadSumWhat = fcode("\x40\x28\x23\x29 Version 1.02.03.04").build();
    fcodeBadSumWhat[100] ^= 1;
    Bytes blank(512, 0x11);
    blank[0] = 0x55;
    blank[1] = 0xBB;
    Bytes pcirOut = x86(0x0100).build();
    put16(pcirOut, 24, 512 - 24);
    balance(pcirOut);
    Bytes noPcir = x86(0x0100).build();
    noPcir[kPcir] = 'X';
    balance(noPcir);
    // 0x0092 is an EFI id of the generation outside the family; 0x00F0 is neither.
    const struct {
        const char* what;
        Bytes image;
        uint8_t kind;
        uint16_t ctrl;
        uint32_t status;
    } cases[] = {
        {"blank placeholder", blank, kRomX86, kDevice, 0},
        {"another signature", Bytes(512, 0x44), kRomX86, kDevice, QX_ERR_BIOS_SIGNATURE},
        {"too short for a signature", Bytes(1, 0x55), kRomX86, kDevice, QX_ERR_BIOS_SIGNATURE},
        {"x86 always summed", badSum, kRomX86, kDevice, QX_ERR_BIOS_CHECKSUM},
        {"FCode without a what-string not summed", fcodeBadSumNoWhat, kRomFcode, kDevice, 0},
        {"FCode with a what-string summed", fcodeBadSumWhat, kRomFcode, kDevice, QX_ERR_BIOS_CHECKSUM},
        {"PCIR offset past the image", pcirOut, kRomX86, kDevice, QX_ERR_BIOS_IMAGE},
        {"no PCIR signature", noPcir, kRomX86, kDevice, QX_ERR_BIOS_SIGNATURE},
        {"x86 of another family id", x86(0x0100, 0x0091).build(), kRomX86, kDevice, 0},
        {"x86 outside the family", x86(0x0100, 0x0092).build(), kRomX86, kDevice, QX_ERR_BIOS_IMAGE},
        {"x86 outside the family, own controller", x86(0x0100, 0x0092).build(), kRomX86, 0x0092, 0},
        {"EFI outside the family, any controller", efi(0x0100, 0x0092).build(), kRomEfi, 0x4321, 0},
        {"EFI outside the ranges", efi(0x0100, 0x00F0).build(), kRomEfi, 0x00F0, QX_ERR_BIOS_IMAGE},
        {"EFI file flashed as x86", efi(0x0100).build(), kRomX86, kDevice, QX_ERR_BIOS_IMAGE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.status, verifyBiosFcodeImage(c.ctrl, c.image.data(), static_cast<uint32_t>(c.image.size()), c.kind))
            << c.what;
}

TEST(Ir3OptionRomChecks, TheSplitEndsOnImagesThatDoNotFit) {
    const Bytes a = x86(0x0100).build(), f = fcode("x").build(), other = companion(1, 0x22);
    Bytes stuck = efi(0x0200).build();
    put16(stuck, kPcir + 16, 0);
    const struct {
        const char* what;
        Bytes file;
        size_t x86, efi, fcode, extra;
    } cases[] = {
        {"x86 then FCode", cat({a, f}), 512, 0, 512, 0},
        {"another code type starts the extra part", cat({a, other, f}), 512, 0, 0, 1024},
        {"an image of length 0 ends the walk", cat({a, stuck, f}), 512, 0, 0, 0},
        {"an image longer than the file", Bytes(a.begin(), a.begin() + 300), 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        RomParts parts;
        GetCoreImage(c.file.data(), static_cast<uint32_t>(c.file.size()), &parts);
        EXPECT_EQ(c.x86, parts.x86.bytes.size()) << c.what;
        EXPECT_EQ(c.efi, parts.efi.bytes.size()) << c.what;
        EXPECT_EQ(c.fcode, parts.fcode.bytes.size()) << c.what;
        EXPECT_EQ(c.extra, parts.extra.bytes.size()) << c.what;
    }
    RomParts parts;
    const Bytes file = cat({a, f});
    GetCoreImage(file.data(), static_cast<uint32_t>(file.size()), &parts);
    EXPECT_EQ(512u, parts.fcode.offset);
}

TEST(Ir3OptionRomVersions, VersionWordsOfEachKind) {
    const struct {
        const char* what;
        Bytes image;
        uint8_t kind;
        uint32_t word;
    } cases[] = {
        {"x86: revision and vendor bytes", x86(0x0757).build(), kRomX86, 0x07573901},
        {"EFI: revision and the maker's word", efi(0x0203).build(), kRomEfi, 0x02030042},
        {"FCode after Version", fcode("\x40\x28\x23\x29 QEN FCode Version 1.02.03.04").build(), kRomFcode, 0x01020304},
        {"FCode with '(' in place of F", fcode("\x40\x28\x23\x29 Version 2.10.07(beta)").build(), kRomFcode,
         0x020A0700},
        {"FCode non-digits read as 0", fcode("\x40\x28\x23\x29 Version 3.x1.02.03").build(), kRomFcode, 0x03010203},
        {"FCode without a what-string", fcode("Version 1.02.03.04").build(), kRomFcode, 0},
        {"the first image of the kind in a chain", cat({x86(0x0101).build(), fcode("").build(), x86(0x0202).build()}),
         kRomX86, 0x01013901},
        {"no image of the kind", x86(0x0101).build(), kRomEfi, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.word, GetRomImageVersion(c.kind, c.image.data(), static_cast<uint32_t>(c.image.size()))) << c.what;
    // A what-string at the very end of an image gives 0, read from the image's own bytes.
    Bytes tail = fcode("").build();
    std::memcpy(&tail[tail.size() - 8], "\x40\x28\x23\x29Ver", 7);
    EXPECT_EQ(0u, GetRomImageVersion(kRomFcode, tail.data(), static_cast<uint32_t>(tail.size())));

    char text[48];
    qxcore::BiosVersionText(0x07390000, 0, 0x1234, text, sizeof(text));
    EXPECT_STREQ("07.57.00.00__00001234", text);
    qxcore::BiosVersionText(0x07390000, 0x02030042, 0, text, sizeof(text));
    EXPECT_STREQ("07.57.00.00_02.03.00.66", text);
    qxcore::BiosVersionText(0, 0x02030042, 0x01020304, text, sizeof(text));
    EXPECT_STREQ("_02.03.00.66_01020304", text);
}

TEST_F(Ir3OptionRom, AnEfiFlashCarriesTheX86WithItsCompanionsAndTheFcodeOver) {
    const Bytes oldX86 = x86(0x0700).build(), oldEfi = efi(0x0100).build();
    const Bytes x86Tail = cat({companion(1, 0x31), companion(1, 0x32)}), efiTail = companion(3, 0x33);
    const Bytes oldFcode = fcode("\x40\x28\x23\x29 Version 1.02.03.04").build();
    setRegion(cat({oldX86, x86Tail, oldEfi, efiTail, oldFcode}));
    EXPECT_EQ("07.00.57.01_01.00.00.66_01020304", bios());

    Rom fresh = efi(0x0300, 0x0091);
    fresh.last = true;
    ASSERT_EQ(0, flash(fresh.build(), 3));
    const Bytes r = region();
    // x86, the new EFI, FCode, then the x86 companions; the old EFI's companion went with it.
    ASSERT_EQ(5u * 512, r.size());
    const Bytes parts[5] = {Bytes(r.begin(), r.begin() + 512), Bytes(r.begin() + 512, r.begin() + 1024),
                            Bytes(r.begin() + 1024, r.begin() + 1536), Bytes(r.begin() + 1536, r.end() - 512),
                            Bytes(r.end() - 512, r.end())};
    EXPECT_EQ(kRomX86, parts[0][kPcir + 20]);
    EXPECT_EQ(kRomEfi, parts[1][kPcir + 20]);
    EXPECT_EQ(0x03, parts[1][kPcir + 19]);
    EXPECT_EQ(kRomFcode, parts[2][kPcir + 20]);
    EXPECT_EQ(Bytes(x86Tail.begin(), x86Tail.begin() + 512), parts[3]);
    EXPECT_EQ(Bytes(x86Tail.begin() + 512, x86Tail.end()), parts[4]);
    const uint8_t lastBits[3] = {0, 0, 0x80};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kDevice, rd16(parts[i].data(), kPcir + 6)) << i;
        EXPECT_EQ(lastBits[i], parts[i][kPcir + 21] & 0x80) << i;
        EXPECT_EQ(0, byteSum(parts[i], 0, 512)) << i;
    }
    // One download of the whole region, and the cached versions read anew.
    EXPECT_EQ("07.00.57.01_03.00.00.66_01020304", bios());
}

TEST_F(Ir3OptionRom, TheKindFlashedComesFromTheFileAndAnEmptyRegionTakesItAlone) {
    setRegion(cat({x86(0x0700).build(), fcode("\x40\x28\x23\x29 Version 1.02.03.04").build()}));
    const Bytes file = cat({x86(0x0900, 0x0094).build(), fcode("\x40\x28\x23\x29 Version 2.00.00.00").build()});
    ASSERT_EQ(0, flash(file, 1));
    Bytes r = region();
    ASSERT_EQ(1024u, r.size());
    // The file's FCode took the place of the one in flash.
    EXPECT_EQ(0x02000000u, GetRomImageVersion(kRomFcode, r.data(), 1024));
    EXPECT_EQ(0x09003901u, GetRomImageVersion(kRomX86, r.data(), 1024));
    EXPECT_EQ(kDevice, rd16(r.data(), kPcir + 6));

    // No region at all: the upload fails, nothing is carried over and the file's x86 is last.
    setState(hostWithRegion(nullptr));
    ASSERT_EQ(0, flash(x86(0x0901).build(), 1));
    r = region();
    ASSERT_EQ(512u, r.size());
    EXPECT_EQ(0x80, r[kPcir + 21]);
}

TEST_F(Ir3OptionRom, RefusedFilesLeaveTheRegionAsItWas) {
    const Bytes before = cat({x86(0x0700).build(), fcode("").build()});
    Bytes badSum = x86(0x0900).build();
    badSum[77] ^= 1;
    const struct {
        const char* what;
        Bytes file;
        uint8_t type;
        int status;
    } cases[] = {
        {"checksum", badSum, 1, 0x810D},
        {"another board", x86(0x0900, 0x0092).build(), 1, 0x810E},
        {"FCode file flashed as EFI", fcode("").build(), 3, 0x810E},
        {"a signature of nothing", Bytes(600, 0), 2, 0x810C},
        {"an empty file", Bytes(), 1, 0x810C},
    };
    for (const auto& c : cases) {
        setRegion(before);
        EXPECT_EQ(c.status, flash(c.file, c.type)) << c.what;
        EXPECT_EQ(before, region()) << c.what;
    }
}

TEST_F(Ir3OptionRom, ReadingOneKindBackFromFlash) {
    const Bytes a = x86(0x0700).build(), e = efi(0x0100).build(), f = fcode("").build();
    const Bytes ca = companion(1, 0x41), ce = companion(3, 0x42), other = companion(2, 0x43);
    setRegion(cat({a, ca, other, e, ce, f}));
    const struct {
        uint8_t kind;
        Bytes expected;
    } cases[] = {{kRomX86, cat({a, ca})}, {kRomEfi, cat({e, ce})}, {kRomFcode, f}};
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_EQ(0u, doBiosFcodeUpload(kIr, &out, c.kind)) << int(c.kind);
        EXPECT_EQ(c.expected, out) << int(c.kind);
    }
    std::vector<uint8_t> image = cat({a, ca}), tail;
    SplitRomImageTail(&image, &tail);
    EXPECT_EQ(a, image);
    EXPECT_EQ(ca, tail);

    // Malformed regions end the read with 0x810C instead of standing still or reading past them.
    Bytes stuck = e;
    put16(stuck, kPcir + 16, 0);
    Bytes runsPast = f;
    put16(runsPast, kPcir + 16, 4);
    const Bytes malformed[] = {cat({a, stuck, f}), cat({a, runsPast}), cat({a, Bytes(512, 0xFF)})};
    for (const Bytes& m : malformed) {
        setRegion(m);
        std::vector<uint8_t> out;
        EXPECT_EQ(QX_ERR_BIOS_SIGNATURE, doBiosFcodeUpload(kIr, &out, kRomFcode));
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(Ir3OptionRom, TheVersionScanGrowsItsWindowAndStopsAtTheLastImage) {
    // An x86 image of 130 blocks does not fit the first 64 KiB window; the FCode behind it is last,
    // so the EFI image after it is never read.
    Rom big = x86(0x0812);
    big.blocks = 130;
    Rom lastFcode = fcode("\x40\x28\x23\x29 Version 4.05.06.07");
    lastFcode.last = true;
    setRegion(cat({fcode("junk").build(), big.build(), lastFcode.build(), efi(0x0100).build()}));
    uint32_t versions[3] = {9, 9, 9};
    ASSERT_EQ(0u, GetAllBiosVersions(kIr, versions));
    EXPECT_EQ(0x08123901u, versions[0]);
    EXPECT_EQ(0x04050607u, versions[1]);
    EXPECT_EQ(0u, versions[2]);

    // Blank bytes are stepped over in blocks; an image of length 0 too; one running past the
    // region ends the scan with what was found.
    Bytes stuck = efi(0x0100).build();
    put16(stuck, kPcir + 16, 0);
    Bytes runsPast = fcode("").build();
    put16(runsPast, kPcir + 16, 200);
    setRegion(cat({Bytes(1024, 0xFF), stuck, x86(0x0300).build(), runsPast}));
    uint32_t x = 0, e = 7, f = 7;
    ASSERT_EQ(0u, GetCtrlBiosVersions(kIr, &x, &e, &f));
    EXPECT_EQ((std::vector<uint32_t>{0x03003901, 0, 0}), (std::vector<uint32_t>{x, e, f}));

    // No region: the failure is the answer and nothing is handed out.
    setState(hostWithRegion(nullptr));
    x = e = f = 5;
    EXPECT_NE(0u, GetCtrlBiosVersions(kIr, &x, &e, &f));
    EXPECT_EQ(5u, x);
    EXPECT_EQ("", bios());
}

TEST_F(Ir3OptionRom, TheKeptFlashOperations) {
    setRegion(x86(0x0700).build());
    const struct {
        uint8_t option;
        uint32_t status;
        int cleans;
    } cases[] = {{3, 0, 1},
                 {1, QX_ERR_TOOLBOX_CLEAN, 0},
                 {0, QX_ERR_INVALID_ERASE_OPTION, 0},
                 {9, QX_ERR_INVALID_ERASE_OPTION, 0}};
    for (const auto& c : cases) {
        setRegion(x86(0x0700).build());
        EXPECT_EQ(c.status, ClearCtrlFlash(kIr, c.option)) << int(c.option);
        EXPECT_EQ(c.cleans, adapter().value("cleans", 0)) << int(c.option);
    }
    // The single-request download: the whole image in one request with the last-chunk flag.
    const Bytes image = cat({x86(0x0900).build(), fcode("").build()});
    ASSERT_EQ(0u, doBiosDownload(kIr, kDownloadOptionRom, image.data(), static_cast<uint32_t>(image.size())));
    EXPECT_EQ(image, region());
    // The library's erase command stays unknown.
    EXPECT_EQ(0x800E, send(1, 45, kIr, nullptr, 0));
}

}  // namespace

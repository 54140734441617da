// Flashing an IR3 adapter through the library's entry point over the simulated driver: the image
// checks that leave the flash untouched, the chunked download and the reset that activates it,
// the downgrade with the manufacturing pages saved and written back, the save file, the toolbox
// clean and the image upload command.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ir3/Ir3TestHost.h"
#include "itadapters/FakePlatform.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3Flash.h"
#include "libs/quarrix_ir3/Ir3ManPages.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3Upload.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;
using Bytes = std::vector<uint8_t>;

namespace {

const uint32_t kIr = 0x04000000;
const uint16_t kProduct = 0x2213;
// The default adapter's PCI identity.
const uint16_t kDevice = 0x00E6;
const uint8_t kRevision = 2;
const uint16_t kVendor = 0x1E81;

class SimDriverPlatform : public FakePlatform {
public:
    bool deviceExists(const char* path) override { return Driver::instance().exists(path); }
    int openDevice(const char* path) override { return Driver::instance().openDevice(path); }
    int ioctlDevice(int fd, uint32_t request, void* record) override {
        return Driver::instance().ioctl(fd, request, record);
    }
    void closeDevice(int fd) override { Driver::instance().closeDevice(fd); }
    bool exists(const char* path) override { return Driver::instance().exists(path); }
    int readFile(const char* path, char* buffer, uint32_t size) override {
        return Driver::instance().readFile(path, buffer, size);
    }
};
SimDriverPlatform platform;

void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A classic firmware image: phase at 23, NVDATA major at 27, product id at 34, extended images
// chained from 48; the word at 100 makes the word sum zero.
struct Image {
    explicit Image(uint8_t phase_ = 14, uint8_t nvdata_ = 5, uint16_t product_ = kProduct, size_t size_ = 1024,
                   std::vector<Bytes> extended_ = {})
        : phase(phase_), nvdata(nvdata_), product(product_), size(size_), extended(std::move(extended_)) {}
    uint8_t phase;
    uint8_t nvdata;
    uint16_t product;
    size_t size;
    std::vector<Bytes> extended;

    Bytes build() const {
        size_t total = size;
        for (const Bytes& e : extended) total += e.size();
        Bytes b(total, 0);
        put32(b, 0, 0xEA000000u);
        put32(b, 4, 0x5AFAA55Au);
        put32(b, 8, 0xA55AFAA5u);
        put32(b, 12, 0x5AA55AFAu);
        b[23] = phase;
        b[22] = 7;
        b[27] = nvdata;
        put16(b, 34, product);
        put32(b, 44, static_cast<uint32_t>(size));
        std::memcpy(&b[104], "SIMFW", 5);
        for (size_t i = 128; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7);
        size_t at = size;
        size_t linkAt = 48;
        for (const Bytes& e : extended) {
            put32(b, linkAt, static_cast<uint32_t>(at));
            std::copy(e.begin(), e.end(), b.begin() + at);
            linkAt = at + 12;
            at += e.size();
        }
        uint32_t sum = 0;
        for (size_t i = 0; i + 4 <= b.size(); i += 4) sum += b[i] | b[i + 1] << 8 | b[i + 2] << 16 | b[i + 3] << 24u;
        put32(b, 100, 0u - sum);
        return b;
    }
};

Bytes deviceList(uint16_t id, uint16_t mask, uint8_t low, uint8_t high) {
    Bytes e(64 + 8 + 16, 0);
    e[0] = kExtDeviceList;
    put32(e, 8, static_cast<uint32_t>(e.size()));
    e[64 + 2] = 1;
    put16(e, 64 + 8, id);
    put16(e, 64 + 12, mask);
    e[64 + 16] = low;
    e[64 + 17] = high;
    return e;
}

Bytes nvdata(uint32_t signature, uint16_t device) {
    Bytes e(64 + 128, 0);
    e[0] = kExtNvdata;
    put32(e, 8, static_cast<uint32_t>(e.size()));
    put32(e, 64, signature);
    put16(e, 64 + 28, 8);  // the identification block at body word 8
    put16(e, 64 + 32 + 40, kVendor);
    put16(e, 64 + 32 + 42, device);
    e[64 + 32 + 48] = kRevision;
    return e;
}

std::string hex(const Bytes& b) { return simcore::toHex(b.data(), b.size()); }

Bytes manPage(uint8_t number, size_t size, uint8_t fill) {
    Bytes p(size, fill);
    p[0] = 0;
    p[1] = static_cast<uint8_t>(size / 4);
    p[2] = number;
    p[3] = 9;
    return p;
}

json manPageRecord(uint8_t number, const Bytes& nvram, const Bytes& defaults) {
    return {
        {"type", 9},           {"number", number},        {"attributes", 0x20}, {"address", 0}, {"current", hex(nvram)},
        {"nvram", hex(nvram)}, {"default", hex(defaults)}};
}

json baseHost() {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    json& a = h["adapters"][0];
    a["type"] = 6;
    a["facts"]["capabilities"] = 0x100C;
    a["images"] = {{"1", hex(Image{}.build())}, {"10", 16 << 20}};
    // Page 3 carries a customised NVRAM copy.
    a["pages"].push_back(manPageRecord(3, manPage(3, 20, 0x5C), manPage(3, 20, 0x00)));
    return h;
}

class Ir3Flash : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int status = -1;
        std::vector<uint8_t> list;
        dir = ir3test::startLibrary("ir3flash", baseHost(), &platform, &status, &list);
        statePath = dir + "/driver.json";
        ASSERT_EQ(0, status);
        ASSERT_EQ(kIr, rd32(list.data(), 4));
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    static void TearDownTestSuite() {
        std::filesystem::current_path(cwd);
        ir3test::stopLibrary(dir);
    }
    void SetUp() override {
        ResetSaveState();
        gMaxManPage = 11;
        setState(baseHost());
    }

    static int send(uint8_t type, uint8_t cmd, uint32_t ctrlId, void* data, uint32_t size) {
        QxLibCmdParam p = makeLibPacket(type, cmd, ctrlId, data, size);
        return ProcessLibCommandIR3(&p);
    }
    static int flash(Bytes image, uint8_t type = 0, uint8_t downgrade = 0) {
        QxLibCmdParam p = makeLibPacket(1, 3, kIr, image.data(), static_cast<uint32_t>(image.size()));
        p.cmdParam_1b[8] = type;
        p.cmdParam_1b[9] = downgrade;
        return ProcessLibCommandIR3(&p);
    }
    static json state() {
        Driver::instance().flush();
        std::ifstream in(statePath);
        return json::parse(in);
    }
    static void setState(const json& s) {
        Driver::instance().flush();
        std::ofstream(statePath) << s.dump();
    }
    static json adapter() { return state()["adapters"][0]; }
    static std::string pageNvram(const json& a, uint8_t number) {
        for (const json& p : a["pages"])
            if (p["type"] == 9 && p["number"] == number) return p["nvram"];
        return "";
    }
    static std::string saveName() { return "500605b002345600.dat"; }

    static std::string dir, statePath;
    static std::filesystem::path cwd;
};
std::string Ir3Flash::dir, Ir3Flash::statePath;
std::filesystem::path Ir3Flash::cwd;

TEST_F(Ir3Flash, ImagesThatFailACheckLeaveTheFlashUntouched) {
    const struct {
        const char* what;
        Image image;
        uint8_t downgrade;
        bool corruptSum;
        int status;
    } cases[] = {
        {"word sum not zero", Image{}, 0, true, 0x8109},
        {"other product", Image{14, 5, 0x2214}, 0, false, 0x810A},
        {"same phase, older NVDATA", Image{14, 4}, 0, false, 0x810B},
        {"older phase without permission", Image{13, 5}, 0, false, 0x8113},
        {"permission without an older phase", Image{14, 5}, 1, false, 0x8113},
        {"newer phase with permission", Image{15, 5}, 1, false, 0x8113},
        {"device list of another id", Image{15, 5, kProduct, 1024, {deviceList(0x00E7, 0, 0, 9)}}, 0, false, 0x810B},
        {"device list revision out of range", Image{15, 5, kProduct, 1024, {deviceList(kDevice, 0, 3, 9)}}, 0, false,
         0x810B},
        {"NVDATA signature", Image{15, 5, kProduct, 1024, {nvdata(0x12345678, kDevice)}}, 0, false, 0x810B},
        {"NVDATA of another device", Image{15, 5, kProduct, 1024, {nvdata(0x566F726E, 0x00E7)}}, 0, false, 0x810B},
        {"a good list, then a bad NVDATA",
         Image{15, 5, kProduct, 1024, {deviceList(kDevice, 0, 0, 9), nvdata(0x566F726E, 0x00E7)}}, 0, false, 0x810B},
    };
    for (const auto& c : cases) {
        Bytes image = c.image.build();
        if (c.corruptSum) image[200] ^= 1;
        EXPECT_EQ(c.status, flash(image, 0, c.downgrade)) << c.what;
        json a = adapter();
        EXPECT_FALSE(a.contains("pendingImages")) << c.what;
        EXPECT_FALSE(a.contains("download")) << c.what;
        EXPECT_EQ(0, a.value("cleans", 0)) << c.what;
    }
}

TEST_F(Ir3Flash, AcceptedImagesAreDownloadedWholeAndRunAfterTheReset) {
    const struct {
        const char* what;
        Image image;
    } cases[] = {
        {"same phase, same NVDATA", Image{14, 5}},
        {"newer phase, older NVDATA", Image{15, 2}},
        {"device id differing in masked bits only", Image{15, 5, kProduct, 1024, {deviceList(0x00E0, 0x0006, 2, 2)}}},
        {"matching NVDATA", Image{15, 5, kProduct, 1024, {nvdata(0x566F726E, kDevice)}}},
        {"exactly one chunk", Image{15, 5, kProduct, kDownloadChunk}},
        {"one byte over a chunk, in words", Image{15, 5, kProduct, kDownloadChunk + 4}},
        {"three chunks", Image{15, 5, kProduct, 40000}},
    };
    for (const auto& c : cases) {
        setState(baseHost());
        Bytes image = c.image.build();
        ASSERT_EQ(0, flash(image)) << c.what;
        json a = adapter();
        EXPECT_EQ(hex(image), a["pendingImages"]["1"]) << c.what;
        EXPECT_EQ(0, a.value("cleans", 0)) << c.what;
    }
    // The reset command activates the last image: the version read from flash is the new one.
    ASSERT_EQ(0, send(1, 26, kIr, nullptr, 0));
    char text[32] = {0};
    ASSERT_EQ(0u, GetFirmwareVersion(kIr, text, sizeof(text)));
    EXPECT_STREQ("15.07.00.00", text);
}

TEST_F(Ir3Flash, ADowngradeSavesTheCustomisedPagesAndWritesThemBack) {
    const std::string customised = pageNvram(adapter(), 3);
    Bytes older = Image{13, 5}.build();
    ASSERT_EQ(0, flash(older, 0, 1));
    json a = adapter();
    EXPECT_EQ(1, a.value("cleans", 0));
    // Downloaded, activated by the reset, and page 3 back after the erase.
    EXPECT_EQ(hex(older), a["images"]["1"]);
    EXPECT_FALSE(a.contains("pendingImages"));
    EXPECT_EQ(customised, pageNvram(a, 3));
    // The file was written back, so it is gone.
    EXPECT_FALSE(std::filesystem::exists(saveName()));
}

TEST_F(Ir3Flash, ADowngradeWhoseDownloadFailsKeepsTheSaveFile) {
    json s = baseHost();
    s["adapters"][0]["downloadBusy"] = 1;
    setState(s);
    const Bytes saved = manPage(3, 20, 0x5C);
    EXPECT_EQ(0x4002, flash(Image{13, 5}.build(), 0, 1));
    json a = adapter();
    EXPECT_EQ(1, a.value("cleans", 0));
    EXPECT_FALSE(a["images"].contains("pendingImages"));
    // Erased and not restored: the pages live on in the file only.
    EXPECT_EQ(hex(manPage(3, 20, 0x00)), pageNvram(a, 3));
    std::ifstream in(saveName(), std::ios::binary);
    ASSERT_TRUE(in.good());
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected =
        "<$#ST#$><$#PS#$>0000000300000020" + std::string(saved.begin(), saved.end()) + "<$#PE#$><$#ED#$>";
    EXPECT_EQ(expected, file);
    std::filesystem::remove(saveName());
}

TEST_F(Ir3Flash, ASaveFileLeftByAnEarlierSaveIsReplacedWhole) {
    json s = baseHost();
    s["adapters"][0]["downloadBusy"] = 1;
    setState(s);
    std::ofstream(saveName()) << "<$#ST#$><$#PS#$>0000000700000040" << std::string(40, 's') << "<$#PE#$><$#ED#$>";
    const Bytes saved = manPage(3, 20, 0x5C);
    EXPECT_EQ(0x4002, flash(Image{13, 5}.build(), 0, 1));
    std::ifstream in(saveName(), std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("<$#ST#$><$#PS#$>0000000300000020" + std::string(saved.begin(), saved.end()) + "<$#PE#$><$#ED#$>", file);
    std::filesystem::remove(saveName());
}

TEST_F(Ir3Flash, TheSaveFileIsNeverWrittenThroughALinkAndTheLinkIsRemovedAlone) {
    std::ofstream("target") << "keep";
    ASSERT_EQ(0, ::symlink("target", saveName().c_str()));
    ASSERT_EQ(0, flash(Image{13, 5}.build(), 0, 1));
    std::ifstream in("target");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("keep", kept);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(saveName()))) << "the link is gone";
    // The pages were still restored from memory.
    EXPECT_EQ(hex(manPage(3, 20, 0x5C)), pageNvram(adapter(), 3));
    std::filesystem::remove(saveName());
    std::filesystem::remove("target");
}

TEST_F(Ir3Flash, ASaveThatCannotHoldThePagesStopsTheDowngradeBeforeTheErase) {
    json s = baseHost();
    json pages = json::array();
    for (const json& p : s["adapters"][0]["pages"])
        if (p["type"] != 9 || p["number"] == 5) pages.push_back(p);
    for (uint8_t n = 0; n < 64; ++n)
        if (n != 5) pages.push_back(manPageRecord(n, manPage(n, 1020, 0x11), manPage(n, 1020, 0x22)));
    s["adapters"][0]["pages"] = pages;
    setState(s);
    gMaxManPage = 64;
    EXPECT_NE(0, flash(Image{13, 5}.build(), 0, 1));
    json a = adapter();
    EXPECT_EQ(0, a.value("cleans", 0));
    EXPECT_FALSE(a.contains("pendingImages"));
    EXPECT_EQ(hex(manPage(0, 1020, 0x11)), pageNvram(a, 0));
}

TEST_F(Ir3Flash, NoPageDifferingGivesTheBareTagsAndNoPageCountSavesNothing) {
    json s = baseHost();
    s["adapters"][0]["pages"].back() = manPageRecord(3, manPage(3, 20, 0x00), manPage(3, 20, 0x00));
    setState(s);
    ASSERT_EQ(1, StoreOrRestoreConfigPage(kIr, kSaveAction));
    EXPECT_EQ(16u, gcurBufOffset);
    EXPECT_EQ(0, std::memcmp(gConfigImage, "<$#ST#$><$#ED#$>", 16));
    EXPECT_EQ(16u, std::filesystem::file_size(saveName()));
    EXPECT_EQ(0, StoreOrRestoreConfigPage(kIr, kSaveAction));  // already saved
    EXPECT_EQ(1, StoreOrRestoreConfigPage(kIr, kRestoreAction));
    EXPECT_EQ(0, DeleteSaveFile());
    EXPECT_FALSE(std::filesystem::exists(saveName()));

    ResetSaveState();
    gMaxManPage = 0;
    ASSERT_EQ(0, flash(Image{13, 5}.build(), 0, 1));
    EXPECT_FALSE(std::filesystem::exists(saveName()));
    EXPECT_EQ(0, gConfigFile);
}

TEST_F(Ir3Flash, ARestoreWritesNothingOverACopyThatCouldNotBeRead) {
    // A read that fails is asked once more: failed twice, the copy cannot be read.
    json s = baseHost();
    s["adapters"][0]["pages"].back()["readFaults"] = 2;
    s["adapters"][0]["pages"].back()["faultAction"] = 6;
    setState(s);
    const Bytes saved = manPage(3, 20, 0x77);
    CheckIfPageExistsAndRestore(kIr, saved.data(), 3, 20);
    EXPECT_EQ(hex(manPage(3, 20, 0x5C)), pageNvram(adapter(), 3));
    // Readable again: a shorter saved copy replaces only its own bytes.
    const Bytes shorter(saved.begin(), saved.begin() + 12);
    CheckIfPageExistsAndRestore(kIr, shorter.data(), 3, 12);
    Bytes expected = manPage(3, 20, 0x5C);
    std::copy(shorter.begin(), shorter.end(), expected.begin());
    EXPECT_EQ(hex(expected), pageNvram(adapter(), 3));
}

TEST_F(Ir3Flash, DecimalFieldsOfTheSaveImage) {
    const struct {
        const char* text;
        int ok;
        uint32_t value;
    } cases[] = {{"00000003", 1, 3}, {"00001020", 1, 1020}, {"", 0, 0}, {"0012x456", 0, 12}, {"99999999", 1, 99999999}};
    for (const auto& c : cases) {
        uint32_t v = 0xFFFF;
        EXPECT_EQ(c.ok, CovertDec(c.text, &v)) << c.text;
        EXPECT_EQ(c.value, v) << c.text;
    }
}

TEST_F(Ir3Flash, TheToolboxCleanTakesTwoFlagsAndTheFirmwaresAnswer) {
    EXPECT_EQ(0x8146u, UseToolBoxToClean(kIr, 0x40000000));
    EXPECT_EQ(0, adapter().value("cleans", 0));
    const struct {
        int cleanStatus;
        uint32_t status;
    } cases[] = {{0, 0}, {7, 0x4007}, {0x22, 0}};
    for (const auto& c : cases) {
        json s = baseHost();
        s["adapters"][0]["cleanStatus"] = c.cleanStatus;
        setState(s);
        EXPECT_EQ(c.status, UseToolBoxToClean(kIr, kCleanPersistent)) << c.cleanStatus;
    }
}

TEST_F(Ir3Flash, TheUploadCommandAnswersSizesAndFillsTheCallersBuffer) {
    const Bytes image = Image{}.build();
    QxLibCmdParam ask = makeLibPacket(1, 44, kIr, nullptr, 0);
    ask.cmdParam_1b[8] = 1;
    ASSERT_EQ(0, ProcessLibCommandIR3(&ask));
    EXPECT_EQ(image.size(), ask.dataSize);

    Bytes small(100, 0xEE);
    QxLibCmdParam part = makeLibPacket(1, 44, kIr, small.data(), static_cast<uint32_t>(small.size()));
    part.cmdParam_1b[8] = 1;
    ASSERT_EQ(0, ProcessLibCommandIR3(&part));
    EXPECT_TRUE(std::equal(small.begin(), small.end(), image.begin()));

    QxLibCmdParam other = makeLibPacket(1, 44, kIr, small.data(), 100);
    other.cmdParam_1b[8] = 4;
    EXPECT_EQ(0x8019, ProcessLibCommandIR3(&other));
    // The firmware in flash carries no NVDATA.
    QxLibCmdParam nv = makeLibPacket(1, 44, kIr, nullptr, 0);
    nv.cmdParam_1b[8] = 3;
    EXPECT_EQ(0x8128, ProcessLibCommandIR3(&nv));

    json s = baseHost();
    const Bytes withNvdata = Image{14, 5, kProduct, 1024, {nvdata(0x566F726E, kDevice)}}.build();
    s["adapters"][0]["images"]["1"] = hex(withNvdata);
    setState(s);
    ASSERT_EQ(0, ProcessLibCommandIR3(&nv));
    EXPECT_EQ(192u, nv.dataSize);
    Bytes out(192, 0);
    nv.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out.data()));
    ASSERT_EQ(0, ProcessLibCommandIR3(&nv));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), withNvdata.begin() + 1024));
}

}  // namespace

namespace {

TEST_F(Ir3Flash, DiagnosticBufferCommandsAreCheckedThenRefusedByThePlatform) {
    uint32_t count = 0;
    const struct {
        uint8_t cmd;
        uint8_t type;
        uint32_t size;
        bool destination;
        uint32_t count;
        int status;
    } cases[] = {
        {27, 0, 0, false, 0, 0x800E},     {27, 1, 0, false, 0, 0x8120},     {28, 0, 16384, false, 0, 0x8121},
        {28, 0, 16386, false, 0, 0x8121}, {28, 0, 16388, false, 0, 0x800E}, {28, 1, 16388, false, 0, 0x8120},
        {29, 0, 0, false, 4, 0x8121},     {29, 0, 0, true, 0, 0x8121},      {29, 0, 0, true, 4, 0x800E},
        {30, 0, 0, false, 0, 0x800E},     {31, 1, 0, false, 0, 0x8120},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data(128, 0);
        uint8_t target[8];
        count = c.count;
        data[0] = c.type;
        if (c.cmd == 28) put32(data, 4, c.size);
        if (c.cmd == 29) {
            put32(data, 4, c.destination ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target)) : 0);
            put32(data, 8, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&count)));
        }
        EXPECT_EQ(c.status, send(1, c.cmd, kIr, data.data(), static_cast<uint32_t>(data.size())))
            << int(c.cmd) << " type " << int(c.type);
    }
    EXPECT_EQ(0x8015, send(1, 27, kIr, nullptr, 8));
}

}  // namespace

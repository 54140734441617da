// The IT library's flash-region clean, manufacturing-page save and restore, and PSoC channel over
// the simulated IOC.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "itadapters/IocFixture.h"
#include "libs/quarrix_it/ItFlashRegion.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItManPages.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPsoc.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simcore/StateFile.h"

using namespace qxit;
using json = nlohmann::json;

namespace {

using iocfixture::kCtrl;

// A manufacturing page of the given length: header (length in words, number, type 9), then fill.
std::vector<uint8_t> mfgPage(uint8_t number, size_t length, uint8_t fill) {
    std::vector<uint8_t> p(length, fill);
    p[0] = 0;
    // 12 bytes give 3 and 24 give 6. The length must be a multiple of 4 and at most 1020 to fit
    // this byte.
    p[1] = static_cast<uint8_t>(length / 4);
    p[2] = number;
    p[3] = 9;
    return p;
}

// The current and NVRAM copies start out equal; a page counts as changed when its NVRAM bytes
// differ from its defaults.
json pageRecord(uint8_t number, const std::vector<uint8_t>& nvram, const std::vector<uint8_t>& defaults) {
    return {{"type", 9},
            {"number", number},
            {"attributes", 0x20},
            {"current", simcore::toHex(nvram.data(), nvram.size())},
            {"nvram", simcore::toHex(nvram.data(), nvram.size())},
            {"default", simcore::toHex(defaults.data(), defaults.size())}};
}

// Page 5 holds the SAS address the save file is named after.
std::vector<uint8_t> page5() {
    std::vector<uint8_t> p = mfgPage(5, 24, 0);
    p[4] = 1;
    // Low word first, high word after it. The save name is 500605b002345600: the leading F of the
    // low word appears there as 0.
    wr32(p.data(), 16, 0xF2345600);
    wr32(p.data(), 20, 0x500605B0);
    return p;
}

// An adapter with three manufacturing pages, of which only page 3 differs from its defaults. Each
// test runs inside a temporary directory, because the library writes its save file under a
// relative name.
class ItFlashLibrary : public iocfixture::IocFixture {
protected:
    void SetUp() override {
        adapter = {
            {"pages", json::array({pageRecord(3, tuned, defaults), pageRecord(4, mfgPage(4, 8, 1), mfgPage(4, 8, 1)),
                                   pageRecord(5, page5(), page5())})}};
        IocFixture::SetUp();
        // The simulated IOC answers; the frames sent and the hard resets are counted on the way.
        auto serve = fake.onIoctl;
        // `serve` is the handler found after the base SetUp, captured by value because the local
        // ends here. Every request still reaches it, so the recording does not alter the answers.
        fake.onIoctl = [this, serve](uint32_t request, uint8_t* r) {
            if (request == kIoctlHardReset) ++resets;
            // Copied before the IOC answers, so the test sees the request as it was sent.
            if (request == kIoctlMpiCommand)
                frames.emplace_back(r + kMpiRecordHeader, r + kMpiRecordHeader + rd32(r, 48) * 4);
            return serve(request, r);
        };
        // The held image is global to the library, and a save answers 0 while one is held, so a
        // leftover from an earlier test would spoil this one.
        ResetSaveState();
        char folder[] = "/tmp/itflash-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        dir = folder;
        ASSERT_NE(nullptr, getcwd(home, sizeof(home)));
        ASSERT_EQ(0, chdir(folder));
    }
    void TearDown() override {
        ResetSaveState();
        // The name is relative, so the file is removed before leaving the directory, and rmdir
        // then finds it empty.
        std::remove(kSaveName);
        EXPECT_EQ(0, chdir(home));
        rmdir(dir.c_str());
        IocFixture::TearDown();
    }

    std::vector<uint8_t> nvram(uint8_t number) {
        for (const json& p : adapter["pages"]) {
            if (p["number"] != number) continue;
            const std::string& hex = p["nvram"].get_ref<const std::string&>();
            std::vector<uint8_t> out(hex.size() / 2);
            simcore::fromHex(hex, out.data(), out.size());
            return out;
        }
        // No page of that number: an empty vector, which equals no real page.
        return {};
    }
    void setNvram(uint8_t number, const std::vector<uint8_t>& bytes) {
        // The defaults stay as they are, so writing other bytes here makes the page count as
        // changed.
        for (json& p : adapter["pages"])
            if (p["number"] == number) p["nvram"] = p["current"] = simcore::toHex(bytes.data(), bytes.size());
    }
    size_t requests(uint8_t function) {
        size_t n = 0;
        for (const auto& f : frames) n += f.size() > 3 && f[3] == function;
        return n;
    }

    static constexpr const char* kSaveName = "500605b002345600.dat";
    std::string dir;
    char home[1024];
    int resets = 0;
    std::vector<std::vector<uint8_t>> frames;
    // Both have the same 4-byte header and differ in the 8 bytes after it.
    const std::vector<uint8_t> tuned = mfgPage(3, 12, 0x5A);
    const std::vector<uint8_t> defaults = mfgPage(3, 12, 0x00);
};

TEST_F(ItFlashLibrary, OnlyThePersistentPagesRegionIsSentAClean) {
    for (uint8_t region = 0; region <= 11; ++region) {
        // Cleared each round, so the frame checks concern this region alone.
        frames.clear();
        QxLibCmdParam p = {};
        p.ctrlId = kCtrl;
        p.cmdParam_1b[0] = region;
        const uint32_t status = ClearCtrlFlash(&p);
        if (region == 3) {
            EXPECT_EQ(QX_SUCCESS, status);
            ASSERT_EQ(1u, frames.size());
            EXPECT_EQ(0x17, frames[0][3]);
            EXPECT_EQ(0, frames[0][0]);
            EXPECT_EQ(0x20000000u, rd32(frames[0].data(), 12));
        } else {
            // Regions 0 and 11 lie just outside the accepted range; 1, 2 and 4 to 10 are inside it
            // but send nothing.
            EXPECT_EQ(region == 0 || region == 11 ? QX_ERR_INVALID_ERASE_OPTION : QX_ERR_CLEAN_FLAG_NOT_SENT, status)
                << int(region);
            EXPECT_TRUE(frames.empty()) << int(region);
        }
    }
    // Page 3 started as `tuned`, so finding its defaults shows that the clean took effect.
    EXPECT_EQ(defaults, nvram(3));
    // The IOC's status comes back added to the base, so a caller can tell which one it was.
    adapter["cleanStatus"] = 7;
    EXPECT_EQ(QX_IOC_STATUS_BASE + 7, UseToolBoxToClean(kCtrl, kCleanPersistentRegion));
    adapter["cleanStatus"] = 0x22;
    EXPECT_EQ(QX_IOC_STATUS_BASE + 0x22, UseToolBoxToClean(kCtrl, kCleanPersistentRegion));
}

TEST_F(ItFlashLibrary, TheSaveHoldsOnlyTheDifferingPageAndTheRestoreWritesItBack) {
    gMaxManPage = 11;
    ASSERT_EQ(1u, StoreOrRestoreConfigPage(kCtrl, kSaveMode));
    EXPECT_STREQ(kSaveName, gsaveFileName);
    // A start mark, then for the page a mark, its number and its length in eight digits each (12
    // is decimal), the 12 raw bytes and an end mark, then the closing mark: 60 bytes in all. Pages
    // 4 and 5 equal their defaults and are left out.
    std::string expected = "<$#ST#$><$#PS#$>0000000300000012";
    expected.append(tuned.begin(), tuned.end());
    expected += "<$#PE#$><$#ED#$>";
    ASSERT_EQ(expected.size(), gcurBufOffset);
    EXPECT_EQ(0, std::memcmp(expected.data(), gConfigImage, gcurBufOffset));
    FILE* f = std::fopen(kSaveName, "rb");
    ASSERT_NE(nullptr, f);
    // Larger than the 60 bytes expected, so surplus bytes in the file would show as well.
    std::string file(200, '\0');
    file.resize(std::fread(&file[0], 1, file.size(), f));
    std::fclose(f);
    EXPECT_EQ(expected, file);
    EXPECT_EQ(0u, StoreOrRestoreConfigPage(kCtrl, kSaveMode)) << "a second save while one is held";

    // Takes the tuned bytes off the adapter; without this the check after the restore would pass
    // even if nothing were written.
    setNvram(3, defaults);
    fake.slept.clear();
    ASSERT_EQ(1u, StoreOrRestoreConfigPage(kCtrl, kRestoreMode));
    EXPECT_EQ(tuned, nvram(3));
    // Counted since SetUp, so the saves made no hard reset and the restore made exactly one.
    EXPECT_EQ(1, resets);
    EXPECT_EQ(std::vector<uint32_t>{20000}, fake.slept);
    EXPECT_EQ(0, DeleteSaveFile());
    EXPECT_NE(0, access(kSaveName, F_OK));
}

TEST_F(ItFlashLibrary, SaveAndRestoreEdges) {
    // With this limit no page is saved, and the image is just the two 8-character marks.
    gMaxManPage = 0;
    ASSERT_EQ(1u, SaveManPages(kCtrl));
    EXPECT_EQ(16u, gcurBufOffset);
    EXPECT_EQ(0, std::memcmp("<$#ST#$><$#ED#$>", gfilebuffer, 16));
    // Drops both the held image and the file, so the restore has no source; it must answer 0 and
    // leave the adapter without a reset.
    ResetSaveState();
    std::remove(kSaveName);
    EXPECT_EQ(0u, StoreOrRestoreConfigPage(kCtrl, kRestoreMode)) << "nothing held";
    EXPECT_EQ(0, resets);

    // A saved page longer than the page now on the adapter is written back cut to its length.
    gMaxManPage = 11;
    ASSERT_EQ(1u, StoreOrRestoreConfigPage(kCtrl, kSaveMode));
    // Page 3 shrinks from 12 to 8 bytes, its defaults included, while the held image keeps the
    // 12-byte version.
    std::vector<uint8_t> shorter = mfgPage(3, 8, 0x00);
    for (json& p : adapter["pages"])
        if (p["number"] == 3) p["nvram"] = p["current"] = p["default"] = simcore::toHex(shorter.data(), shorter.size());
    ASSERT_EQ(1u, StoreOrRestoreConfigPage(kCtrl, kRestoreMode));
    std::vector<uint8_t> cut(tuned.begin(), tuned.begin() + 8);
    // The length byte follows the cut: 8 bytes are 2 words, where the saved header said 3.
    cut[1] = 2;
    EXPECT_EQ(cut, nvram(3));
}

TEST_F(ItFlashLibrary, TheSaveFileIsNeverWrittenThroughALinkAndTheLinkIsRemovedAlone) {
    // The link points at a name that does not exist, so a write through it would create that file.
    ASSERT_EQ(0, symlink("elsewhere", kSaveName));
    gMaxManPage = 11;
    ASSERT_EQ(1u, StoreOrRestoreConfigPage(kCtrl, kSaveMode)) << "the held image still serves the restore";
    EXPECT_NE(0, access("elsewhere", F_OK));
    EXPECT_EQ(0, DeleteSaveFile());
    char target[32] = {0};
    // readlink examines the link itself; access would fail on a dangling link too and could not
    // show that it was removed.
    EXPECT_EQ(-1, readlink(kSaveName, target, sizeof(target) - 1)) << "the link is gone";
    EXPECT_NE(0, access("elsewhere", F_OK)) << "and nothing was made where it pointed";
    std::remove(kSaveName);
}

TEST_F(ItFlashLibrary, PsocChannelRequests) {
    QxLibCmdParam p = {};
    p.ctrlId = kCtrl;
    // The one packet is reused, so size and pointer are set on every call and a null `data` clears
    // what the call before left. The address travels in 32 bits.
    auto operation = [&](uint32_t op, std::vector<uint8_t>* data) {
        wr32(p.cmdParam_1b, 16, op);
        p.dataSize = data != nullptr ? static_cast<uint32_t>(data->size()) : 0;
        p.pData = data != nullptr ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data->data())) : 0;
        return PsocOperation(&p);
    };
    std::vector<uint8_t> none;
    // An operation that moves data is refused when its size is 0, before any frame is sent.
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, operation(2, &none));
    EXPECT_EQ(QX_ERR_INVALID_OPERATION, operation(4, nullptr));
    EXPECT_EQ(QX_ERR_INVALID_OPERATION, operation(7, nullptr));
    EXPECT_TRUE(frames.empty());
    // Without a PSoC the tool refuses with its IOC status.
    EXPECT_EQ(QX_IOC_STATUS_BASE + 7, operation(0, nullptr));
    // From here the simulated adapter has a PSoC, and the same operation 0 succeeds.
    adapter["psoc"] = {{"siliconId", 1}};
    std::vector<uint8_t> in(32, 0xEE), out(128, 0x42);
    fake.slept.clear();
    EXPECT_EQ(QX_SUCCESS, operation(0, nullptr));
    EXPECT_EQ(QX_SUCCESS, operation(3, &out));
    EXPECT_EQ(QX_SUCCESS, operation(2, &in));
    EXPECT_EQ(QX_SUCCESS, operation(1, nullptr));
    // The refused operation 0 had already sent a frame, so it comes first; operations 0, 3, 2 and
    // 1 follow in the order they were called.
    ASSERT_EQ(5u, frames.size());
    const size_t sizes[] = {60, 60, 48, 48, 60};
    const uint8_t actions[] = {0x10, 0x10, 0x02, 0x01, 0x11};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(sizes[i], frames[i].size()) << i;
        EXPECT_EQ(actions[i], frames[i][21]) << i;
        EXPECT_EQ(0, std::memcmp(frames[i].data() + 32, "\xE1\x01\x6E\x00", 4)) << i;
    }
    // The 128 bytes going out and the 32 coming in are stated in different fields of the frame.
    EXPECT_EQ(128, rd16(frames[2].data(), 24));
    EXPECT_EQ(32, rd16(frames[3].data(), 26));
    EXPECT_EQ(std::vector<uint32_t>{50}, fake.slept);
    // The buffer was filled with 0xEE, so this byte must have come from the answer.
    EXPECT_EQ(0x5B, in[0]);
    EXPECT_EQ(0x01, in[1]) << "the bootloader's answer to bytes that are no frame";
    std::vector<uint8_t> version(8, 0);
    adapter["psoc"]["version"] = "0102030405060708";
    EXPECT_EQ(QX_SUCCESS, psocReadVersion(kCtrl, version.data()));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}), version);
    EXPECT_EQ(0, std::memcmp(frames.back().data() + 32, "\xE2\x01\x60\x00", 4));
}

}  // namespace

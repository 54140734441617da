// The saved-configuration file of the configuration source over the simulated controller: the
// empty configuration's file byte by byte, a save restored onto the same drives, malformed files
// refused before any command, and the write that replaces the target whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "firmware/DcmdOpcodes.h"
#include "mfi/SavedConfig.h"
#include "mfi/SimSource.h"

namespace simsrc {
namespace {

using Saved = SimSource;

// A file that cannot be opened gives an empty vector, which the size checks in the tests then
// catch.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any earlier content, and the temporary stream is closed at the end of the statement, so
// the file is complete before the next call reads it.
void putBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Copies instead of casting, so the offset need not be aligned. The caller must make sure four
// bytes are there.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, sizeof(v));
    return v;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, sizeof(v)); }

// Recomputes the checksum after a change inside the blob.
void reseal(std::vector<uint8_t>& file) { put32(file, 44, savedcfg::checksum(file.data() + 88, u32(file, 40))); }

// Drives 0 and 1 in a RAID 1 with one VD, drive 2 a global spare, drive 3 unconfigured.
// The drives' 100000 blocks hold 98304 in whole MiB, all the restore may give the array again.
json mirrored() {
    // One MiB is 2048 blocks of 512 bytes: 100000 / 2048 is 48 and a remainder, and 48 * 2048 =
    // 98304.
    return host(raidController({drive(0, 0, "online"), drive(1, 1, "online"), drive(2, 2, "hotSpare"), drive(3, 3)},
                               {array(0, {0, 1}, 98304)}, {ld(0, 1, {span(0, 0, 98304)})}, {spare(2)}));
}

TEST_F(Saved, AnEmptyConfigurationIsThe184ByteFile) {
    start(host(raidController({drive(0, 0)})));
    std::string path = dir + "/empty.cfg";
    ASSERT_EQ(0, source()->saveConfiguration(path));
    std::vector<uint8_t> file = fileBytes(path);
    // 88 bytes of header, a 32-byte blob without records, and 64 bytes after it.
    ASSERT_EQ(184u, file.size());
    // The length 8 takes in the terminating zero after the seven characters of the version.
    EXPECT_EQ(std::string("1.00.00", 8), std::string(file.begin(), file.begin() + 8));
    EXPECT_EQ(std::string("QENSASCONFIGSTRUCT"), std::string(reinterpret_cast<const char*>(file.data() + 8)));
    // The signature has 18 characters and a zero, 19 bytes from offset 8, so the padding runs from
    // 27 up to the blob size at 40.
    for (size_t at = 8 + 19; at < 40; ++at) EXPECT_EQ(0, file[at]) << at;
    EXPECT_EQ(32u, u32(file, 40));
    // Makes the blob's 32-bit words add up to zero: 0x20 + (288 + 256 + 40) * 65536 = 0x02480020,
    // and 0x100000000 less that is 0xFDB7FFE0.
    EXPECT_EQ(0xFDB7FFE0u, u32(file, 44));
    EXPECT_EQ(184u, u32(file, 48));
    // The file size is a 64-bit number at 48, and this is its upper half.
    EXPECT_EQ(0u, u32(file, 52));
    for (size_t at = 56; at < 88; ++at) EXPECT_EQ(0, file[at]) << at;
    // The blob: size 32, no arrays of 288 bytes, no LDs of 256, no spares of 40, reserved zero.
    std::vector<uint8_t> blob(file.begin() + 88, file.begin() + 120);
    EXPECT_EQ(32u, u32(blob, 0));
    // The low 16 bits hold the count and the high 16 bits the record size, so the size is present
    // even when the count is 0.
    EXPECT_EQ(288u << 16, u32(blob, 4));
    EXPECT_EQ(256u << 16, u32(blob, 8));
    EXPECT_EQ(40u << 16, u32(blob, 12));
    for (size_t at = 16; at < 32; ++at) EXPECT_EQ(0, blob[at]) << at;
    // No temporary file is left beside it.
    EXPECT_EQ(0, system(("test $(ls -A '" + dir + "' | grep -c ravcli-) = 0").c_str()));
}

TEST_F(Saved, ASavedConfigurationIsRestoredOntoItsDrives) {
    start(mirrored());
    std::string path = dir + "/mirror.cfg";
    ASSERT_EQ(0, source()->saveConfiguration(path));
    EXPECT_EQ(88u + u32(fileBytes(path), 40) + 64u, fileBytes(path).size());
    // Clear the controller's configuration behind the source's back, then restore.
    uint8_t none[4] = {};
    ASSERT_EQ(0, dcmd(0, VX_DCMD_CFG_CLEAR, none, 0, 0));
    clearTrace();
    // Starts at the opposite end, so the value expected below must have been set by the restore.
    RestoreReach reach = RestoreReach::Nothing;
    ASSERT_EQ(0, source()->restoreConfiguration(path, &reach));
    EXPECT_EQ(RestoreReach::Everything, reach);
    // Other commands of the restore are left out, so the check covers the order of these three
    // alone: the configuration first, then the controller properties, and no target-id list.
    std::vector<uint32_t> order;
    for (uint32_t op : sent())
        if (op == VX_DCMD_CFG_ADD || op == VX_DCMD_CTRL_PROPERTIES_SET || op == VX_DCMD_LD_SSCD_TARGET_IDS_SET)
            order.push_back(op);
    EXPECT_EQ((std::vector<uint32_t>{VX_DCMD_CFG_ADD, VX_DCMD_CTRL_PROPERTIES_SET}), order);
    exitLibrary();
    json state = json::parse(std::ifstream(statePath));
    const json& c = state["controllers"][0];
    ASSERT_EQ(1u, c["arrays"].size());
    EXPECT_EQ(2u, c["arrays"][0]["drives"].size());
    ASSERT_EQ(1u, c["logicalDrives"].size());
    EXPECT_EQ(1, c["logicalDrives"][0]["raid"]["primary"]);
    ASSERT_EQ(1u, c["spares"].size());
    EXPECT_EQ(2, c["spares"][0]["deviceId"]);
}

TEST_F(Saved, MalformedFilesAreRefusedBeforeAnyCommand) {
    start(mirrored());
    std::string good = dir + "/good.cfg";
    ASSERT_EQ(0, source()->saveConfiguration(good));
    const std::vector<uint8_t> file = fileBytes(good);
    ASSERT_GT(file.size(), 184u);
    // Start of the blob in the file. As a constant it can be used in the functions below without
    // being captured.
    const size_t blob = 88;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const Case cases[] = {
        {"one byte longer than its file size", [](std::vector<uint8_t>& f) { f.push_back(0); }},
        {"one byte shorter", [](std::vector<uint8_t>& f) { f.pop_back(); }},
        {"no whole header", [](std::vector<uint8_t>& f) { f.resize(87); }},
        {"wrong signature", [](std::vector<uint8_t>& f) { f[8] = 'X'; }},
        {"checksum does not balance", [](std::vector<uint8_t>& f) { f[blob + 40] ^= 1; }},
        {"blob larger than the file", [](std::vector<uint8_t>& f) { put32(f, 40, static_cast<uint32_t>(f.size())); }},
        {"blob size wrapping below the fixed part", [](std::vector<uint8_t>& f) { put32(f, 40, 0xFFFFFFF0u); }},
        {"array count beyond the blob",
         [](std::vector<uint8_t>& f) {
             // The count is changed and the checksum made right again, so the refusal has to come
             // from the count and not from the checksum.
             f[blob + 4] = 200;
             reseal(f);
         }},
        {"LD count beyond the blob",
         [](std::vector<uint8_t>& f) {
             f[blob + 8] = 9;
             reseal(f);
         }},
        {"array record size of the other layout",
         [](std::vector<uint8_t>& f) {
             // The 16-bit halves again: one array, with records of 544 bytes instead of 288.
             put32(f, blob + 4, (544u << 16) | 1);
             reseal(f);
         }},
        {"33 drives in an array",
         [](std::vector<uint8_t>& f) {
             // The first array record follows the blob's 32 fixed bytes, and its drive count is at
             // byte 8 of the record.
             f[blob + 32 + 8] = 33;
             reseal(f);
         }},
        {"a record size other than the blob's",
         [](std::vector<uint8_t>& f) {
             // The blob carries its own size as its first word, which now differs by 4 from the
             // size in the file header.
             put32(f, blob, u32(f, blob) + 4);
             reseal(f);
         }},
        {"a target-id list whose count passes its bytes",
         [](std::vector<uint8_t>& f) {
             std::vector<uint8_t> list = {14, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 1, 2, 3};
             f.insert(f.end(), list.begin(), list.end());
             // The header's file size is brought up to date so that the length check passes and
             // the list itself is judged. No new checksum is needed because the list lies after
             // the blob.
             uint64_t size = f.size();
             std::memcpy(f.data() + 48, &size, sizeof(size));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for this case, so the damage of one case does not carry into the next.
        std::vector<uint8_t> bad = file;
        c.spoil(bad);
        std::string path = dir + "/bad.cfg";
        putBytes(path, bad);
        clearTrace();
        EXPECT_EQ(-1, source()->restoreConfiguration(path, nullptr));
        EXPECT_TRUE(sent().empty());
    }
    clearTrace();
    EXPECT_EQ(-1, source()->restoreConfiguration(dir + "/absent.cfg", nullptr));
    // Opening a pipe that has no writer would normally block, so this also shows that the restore
    // returns instead of waiting.
    ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0600));
    EXPECT_EQ(-1, source()->restoreConfiguration(dir + "/fifo", nullptr));
    EXPECT_TRUE(sent().empty());
}

TEST_F(Saved, ASaveRefusesALinkAtTheTargetAndNeitherFollowsNorReplacesIt) {
    start(host(raidController({drive(0, 0)})));
    std::string victim = dir + "/victim", link = dir + "/link.cfg";
    std::ofstream(victim) << "keep";
    ASSERT_EQ(0, symlink(victim.c_str(), link.c_str()));
    EXPECT_EQ(-1, source()->saveConfiguration(link));
    // Uses lstat because stat would follow the link and describe the file behind it.
    struct stat st;
    ASSERT_EQ(0, lstat(link.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(std::vector<uint8_t>({'k', 'e', 'e', 'p'}), fileBytes(victim));
    // A folder that does not exist: nothing written, -1.
    EXPECT_EQ(-1, source()->saveConfiguration(dir + "/absent/x.cfg"));
}

TEST_F(Saved, AMissingDriveOfASavedArrayNeitherBlocksNorIsSpunUp) {
    // The array lists drive 0 as present and counts one member as missing, so the RAID 1 is saved
    // in a degraded state.
    start(host(raidController({drive(0, 0, "online"), drive(1, 1)}, {array(0, {0}, 99840, 1)},
                              {ld(0, 1, {span(0, 0, 99840)})})));
    std::string path = dir + "/degraded.cfg";
    ASSERT_EQ(0, source()->saveConfiguration(path));
    uint8_t none[4] = {};
    ASSERT_EQ(0, dcmd(0, VX_DCMD_CFG_CLEAR, none, 0, 0));
    clearTrace();
    // The add is sent with the missing entry as it was saved; the firmware's answer is returned.
    EXPECT_NE(-1, source()->restoreConfiguration(path, nullptr));
    // The absent member does not stop the restore before the add, and the add is sent exactly
    // once.
    EXPECT_EQ(1u, countSent(VX_DCMD_CFG_ADD));
}

}  // namespace
}  // namespace simsrc

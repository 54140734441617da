// Automatic configuration over the simulated controller: the arrays and LDs planned for each
// redundancy mode, drives kept apart by size, foreign drives left alone, and the commit.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "firmware/ConfigData.h"
#include "firmware/DcmdOpcodes.h"
#include "mfi/AutoConfig.h"
#include "mfi/SimSource.h"

namespace simsrc {
namespace {

using AutoConfig = SimSource;

// Whole MiB, which every coercion mode but 2 leaves as they are: what the drive info reports.
const uint64_t kBlocks = 98304;
const uint64_t kCoerced = kBlocks;

// Free drives 0.. of the given sizes; the controller allows 240 configured drives.
json freeDrives(std::vector<uint64_t> sizes, std::vector<std::string> capabilities = {}) {
    std::vector<json> drives;
    for (size_t i = 0; i < sizes.size(); ++i)
        drives.push_back(drive(static_cast<uint16_t>(i), i, "unconfiguredGood", sizes[i]));
    json c = raidController(drives);
    c["profile"]["infoBytes"] = {{"1920", "f000"}};
    c["profile"]["capabilities"] = capabilities;
    return host(c);
}

struct Planned {
    std::vector<ConfigArray> arrays;
    std::vector<VX_LD_CONFIG> lds;
};

Planned read(const AutoConfigRecord& record) {
    Planned p;
    VX_CONFIG_HEADER h;
    std::memcpy(&h, record.bytes.data(), sizeof(h));
    EXPECT_EQ(h.size, record.bytes.size());
    EXPECT_EQ(ConfigCheck::Ok,
              checkConfig(record.bytes.data(), static_cast<uint32_t>(record.bytes.size()), ArrayLayout::Standard));
    for (uint32_t i = 0; i < h.arrayCount; ++i)
        p.arrays.push_back(readConfigArray(record.bytes.data(), ArrayLayout::Standard, i));
    for (uint32_t j = 0; j < h.logDrvCount; ++j) {
        VX_LD_CONFIG ld;
        std::memcpy(&ld, record.bytes.data() + configLdOffset(ArrayLayout::Standard, h.arrayCount, j), sizeof(ld));
        p.lds.push_back(ld);
    }
    return p;
}

std::vector<uint16_t> drivesOf(const ConfigArray& a) {
    std::vector<uint16_t> ids;
    for (uint32_t k = 0; k < a.numDrives; ++k) ids.push_back(a.pd[k].deviceId);
    return ids;
}

TEST_F(AutoConfig, FourEqualDrivesInMode0GiveOneRaid0OverAllFour) {
    start(freeDrives({kBlocks, kBlocks, kBlocks, kBlocks}));
    AutoConfigRecord record;
    ASSERT_EQ(0, source()->createAutoConfig(&record, 0, 0, 0));
    Planned p = read(record);
    ASSERT_EQ(1u, p.arrays.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3}), drivesOf(p.arrays[0]));
    EXPECT_EQ(kCoerced, p.arrays[0].size);
    ASSERT_EQ(1u, p.lds.size());
    EXPECT_EQ(0, p.lds[0].params.prl);
    EXPECT_EQ(4, p.lds[0].params.numDrivesPerSpan);
    EXPECT_EQ(p.arrays[0].arrayRef, p.lds[0].span[0].arrayRef);
    // The whole array, rounded down to the strip (2^7 blocks).
    EXPECT_EQ(kCoerced / 128 * 128, p.lds[0].span[0].numBlocks);

    // The commit sends the record, which the controller keeps; the record is emptied.
    EXPECT_EQ(0, source()->commitAutoConfig(&record));
    EXPECT_TRUE(record.bytes.empty());
    EXPECT_EQ(1u, countSent(VX_DCMD_CFG_ADD));
    exitLibrary();
    json state = json::parse(std::ifstream(statePath));
    EXPECT_EQ(1u, state["controllers"][0]["logicalDrives"].size());
    EXPECT_EQ(4u, state["controllers"][0]["arrays"][0]["drives"].size());
}

TEST_F(AutoConfig, ThreeDrivesInMode1WithoutRaid5Or6GiveOneRaid1) {
    start(freeDrives({kBlocks, kBlocks, kBlocks}));
    AutoConfigRecord record;
    ASSERT_EQ(0, source()->createAutoConfig(&record, 1, 0, 0));
    Planned p = read(record);
    ASSERT_EQ(1u, p.arrays.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1}), drivesOf(p.arrays[0]));
    ASSERT_EQ(1u, p.lds.size());
    EXPECT_EQ(1, p.lds[0].params.prl);
    EXPECT_EQ(kCoerced / 128 * 128, p.lds[0].span[0].numBlocks);
}

TEST_F(AutoConfig, EveryRedundantArrayInMode1GetsItsOwnLd) {
    start(freeDrives({kBlocks, kBlocks, kBlocks, kBlocks}));
    AutoConfigRecord record;
    ASSERT_EQ(0, source()->createAutoConfig(&record, 1, 0, 0));
    Planned p = read(record);
    ASSERT_EQ(2u, p.arrays.size());
    ASSERT_EQ(2u, p.lds.size());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(1, p.lds[i].params.prl);
        EXPECT_EQ(p.arrays[i].arrayRef, p.lds[i].span[0].arrayRef);
    }
    EXPECT_NE(p.lds[0].properties.targetId, p.lds[1].properties.targetId);
}

// (capabilities, drives, mode, expected level, blocks of each drive); mode 2 is redundant where
// the array allows. The LD's size is n x 98304 for RAID 0, 98304 for RAID 1 (two drives),
// (n - 1) x 98304 for RAID 5 and (n - 2) x 98304 for RAID 6; its blocks on each drive are that
// size over the data drives (RAID 1: the size itself), to a strip of 128 blocks.
struct LevelCase {
    std::vector<std::string> capabilities;
    size_t drives;
    uint8_t mode;
    uint8_t level;
    uint32_t blocks;
};

class AutoConfigLevel : public SimSource, public testing::WithParamInterface<LevelCase> {};

TEST_P(AutoConfigLevel, LevelsAndSizesFollowTheControllersSupport) {
    const LevelCase& c = GetParam();
    ASSERT_EQ(98304u, kCoerced);
    start(freeDrives(std::vector<uint64_t>(c.drives, kBlocks), c.capabilities));
    AutoConfigRecord record;
    ASSERT_EQ(0, source()->createAutoConfig(&record, c.mode, 0, 0));
    Planned p = read(record);
    ASSERT_EQ(1u, p.arrays.size());
    EXPECT_EQ(98304u, p.arrays[0].size);
    ASSERT_EQ(1u, p.lds.size());
    EXPECT_EQ(c.level, p.lds[0].params.prl);
    EXPECT_EQ(c.level == 5 || c.level == 6 ? 3 : 0, p.lds[0].params.rlq);
    EXPECT_EQ(c.drives, p.lds[0].params.numDrivesPerSpan);
    EXPECT_EQ(c.blocks, p.lds[0].span[0].numBlocks);
}

const std::vector<std::string> kRaid5{"raidLevel5"}, kRaid6{"raidLevel6"}, kBoth{"raidLevel5", "raidLevel6"};

INSTANTIATE_TEST_SUITE_P(AutoLevels, AutoConfigLevel,
                         testing::Values(LevelCase{{}, 1, 2, 0, 98304},      // 98304 / 1
                                         LevelCase{{}, 2, 0, 0, 98304},      // 196608 / 2
                                         LevelCase{kBoth, 4, 0, 0, 98304},   // 393216 / 4
                                         LevelCase{{}, 2, 2, 1, 98304},      // 98304
                                         LevelCase{{}, 2, 1, 1, 98304},      // 98304
                                         LevelCase{kRaid5, 3, 1, 5, 98304},  // 196608 / 2
                                         LevelCase{kRaid5, 4, 1, 5, 98304},  // 294912 / 3
                                         LevelCase{kRaid5, 4, 2, 5, 98304},  // 294912 / 3
                                         LevelCase{kBoth, 3, 1, 6, 98304},   // 98304 / 1
                                         LevelCase{kBoth, 4, 1, 6, 98304},   // 196608 / 2
                                         LevelCase{kRaid6, 5, 2, 6, 98304},  // 294912 / 3
                                         LevelCase{kRaid5, 5, 2, 5, 98304},  // 393216 / 4
                                         LevelCase{kBoth, 6, 1, 6, 98304}    // 393216 / 4
                                         ));

TEST_F(AutoConfig, DrivesOfDifferentSizesEndInDifferentArrays) {
    start(freeDrives({kBlocks, 2 * kBlocks, kBlocks, 2 * kBlocks}));
    AutoConfigRecord record;
    ASSERT_EQ(0, source()->createAutoConfig(&record, 0, 0, 0));
    Planned p = read(record);
    ASSERT_EQ(2u, p.arrays.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 2}), drivesOf(p.arrays[0]));
    EXPECT_EQ((std::vector<uint16_t>{1, 3}), drivesOf(p.arrays[1]));
    EXPECT_NE(p.arrays[0].arrayRef, p.arrays[1].arrayRef);
    EXPECT_EQ(2u, p.lds.size());
}

TEST_F(AutoConfig, ProtectionInformationKeepsCapableDrivesTogether) {
    json state = freeDrives({kBlocks, kBlocks, kBlocks, kBlocks});
    for (int i : {1, 3}) state["controllers"][0]["drives"][i]["piFlags"] = 1;
    start(state);
    AutoConfigRecord record;
    ASSERT_EQ(0, source()->createAutoConfig(&record, 0, 0, 1));
    Planned p = read(record);
    ASSERT_EQ(2u, p.arrays.size());
    ASSERT_EQ(2u, p.lds.size());
    // The first drive has no PI: its array takes the drives without it; the capable ones follow.
    EXPECT_EQ((std::vector<uint16_t>{0, 2}), drivesOf(p.arrays[0]));
    EXPECT_EQ(0, p.lds[0].params.piEnabled);
    EXPECT_EQ((std::vector<uint16_t>{1, 3}), drivesOf(p.arrays[1]));
    EXPECT_EQ(1, p.lds[1].params.piEnabled);
}

// The drive-mix and security rules of a pass, in mode 0 (every array gets a RAID 0 LD): which
// drives form each array, and the encryption type each LD gets from its array's FDE choice.
struct MixDrive {
    const char* media;
    const char* iface;
    bool fde;
};

struct MixCase {
    const char* name;
    std::vector<MixDrive> drives;
    uint8_t hddSsdMix, hddIfaceMix, ssdIfaceMix;
    bool fdeOnly;
    uint8_t secure;
    std::vector<std::vector<uint16_t>> arrays;
    std::vector<uint8_t> encryption;
};

class AutoConfigMix : public SimSource, public testing::WithParamInterface<MixCase> {};

TEST_P(AutoConfigMix, ArraysFollowTheMixAndSecurityRules) {
    const MixCase& c = GetParam();
    json state = freeDrives(std::vector<uint64_t>(c.drives.size(), kBlocks));
    for (size_t i = 0; i < c.drives.size(); ++i) {
        json& d = state["controllers"][0]["drives"][i];
        d["media"] = c.drives[i].media;
        d["interface"] = c.drives[i].iface;
        if (c.drives[i].fde) d["securityFlags"] = 1;
    }
    if (c.fdeOnly) state["controllers"][0]["profile"]["infoBytes"]["1568"] = "08";
    adapterAnswers.hddSsdMix = c.hddSsdMix;
    adapterAnswers.hddIfaceMix = c.hddIfaceMix;
    adapterAnswers.ssdIfaceMix = c.ssdIfaceMix;
    start(state);
    AutoConfigRecord record;
    ASSERT_EQ(0, source()->createAutoConfig(&record, 0, c.secure, 0));
    Planned p = read(record);
    std::vector<std::vector<uint16_t>> arrays;
    for (const ConfigArray& a : p.arrays) arrays.push_back(drivesOf(a));
    EXPECT_EQ(c.arrays, arrays);
    std::vector<uint8_t> encryption;
    for (size_t i = 0; i < p.lds.size(); ++i) {
        encryption.push_back(p.lds[i].params.encryptionType);
        EXPECT_EQ(p.arrays[i].arrayRef, p.lds[i].span[0].arrayRef);
    }
    EXPECT_EQ(c.encryption, encryption);
}

const MixDrive kHddSas{"HDD", "SAS", false}, kHddSata{"HDD", "SATA", false}, kSsdSas{"SSD", "SAS", false},
    kSsdSata{"SSD", "SATA", false}, kFde{"HDD", "SAS", true};
const std::vector<MixDrive> kFourKinds{kHddSas, kSsdSata, kHddSata, kSsdSas};

INSTANTIATE_TEST_SUITE_P(
    AutoMix, AutoConfigMix,
    testing::Values(
        // Without HDD/SSD mix: the first drive's media, and its interface unless that media may mix.
        MixCase{"noMix", {kHddSas, kHddSata, kHddSas}, 0, 0, 0, false, 0, {{0, 2}, {1}}, {0, 0}},
        MixCase{"hddInterfaces", {kHddSas, kHddSata, kSsdSas}, 0, 1, 0, false, 0, {{0, 1}, {2}}, {0, 0}},
        MixCase{"ssdInterfacesOnly",
                {kHddSas, kSsdSas, kSsdSata, kHddSata},
                0,
                0,
                1,
                false,
                0,
                {{0}, {1, 2}, {3}},
                {0, 0, 0}},
        // With HDD/SSD mix: the media whose interfaces may not mix keeps the first drive's.
        MixCase{"mediaAndSsdInterfaces", kFourKinds, 1, 0, 1, false, 0, {{0, 1, 3}, {2}}, {0, 0}},
        MixCase{"mediaAndHddInterfaces", kFourKinds, 1, 1, 0, false, 0, {{0, 2, 3}, {1}}, {0, 0}},
        MixCase{"mediaAndBothInterfaces", kFourKinds, 1, 1, 1, false, 0, {{0, 1, 2, 3}}, {0}},
        // Neither media may mix interfaces: a drive of a picked drive's media and another interface
        // still joins (leaving the left-over mark), whatever the first drive is.
        MixCase{"mediaOnly", kFourKinds, 1, 0, 0, false, 0, {{0, 1, 2, 3}}, {0}},
        // FDE choice of the first drive: with FDE-only encryption, 1 for a capable drive of a secure
        // request; otherwise 0 for an incapable drive of a secure request, else the request itself.
        MixCase{"fdeOnlyCapableFirst", {kFde, kHddSas, kFde}, 0, 0, 0, true, 1, {{0, 2}, {1}}, {1, 0}},
        MixCase{"fdeOnlyPlainFirst", {kHddSas, kFde, kHddSas}, 0, 0, 0, true, 1, {{0, 2}, {1}}, {0, 1}},
        MixCase{"securePlainFirst", {kHddSas, kFde}, 0, 0, 0, false, 1, {{0}, {1}}, {0, 1}},
        MixCase{"secureCapableFirst", {kFde, kHddSas, kFde}, 0, 0, 0, false, 1, {{0, 2}, {1}}, {1, 0}},
        MixCase{"otherRequest", {kHddSas, kFde}, 0, 0, 0, false, 2, {{0, 1}}, {2}},
        MixCase{"otherRequestFdeOnly", {kHddSas, kFde}, 0, 0, 0, true, 2, {{0, 1}}, {0}},
        MixCase{"noRequest", {kFde, kHddSas}, 0, 0, 0, false, 0, {{0, 1}}, {0}}),
    [](const testing::TestParamInfo<MixCase>& info) { return std::string(info.param.name); });

TEST_F(AutoConfig, AForeignDriveIsNeverUsed) {
    json state = freeDrives({kBlocks, kBlocks, kBlocks});
    state["controllers"][0]["foreignConfigs"] = {
        {{"arrays", {array(0, {1})}}, {"logicalDrives", {ld(0, 0, {span(0, 0, 99840)})}}, {"spares", json::array()}}};
    start(state);
    AutoConfigRecord record;
    ASSERT_EQ(0, source()->createAutoConfig(&record, 0, 0, 0));
    Planned p = read(record);
    ASSERT_EQ(1u, p.arrays.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 2}), drivesOf(p.arrays[0]));
}

TEST_F(AutoConfig, NothingToConfigureIsRefused) {
    // Mode 1 with a single free drive: no array, no LD.
    start(freeDrives({kBlocks}));
    AutoConfigRecord record;
    EXPECT_EQ(-1, source()->createAutoConfig(&record, 1, 0, 0));
    EXPECT_EQ(-1, source()->createAutoConfig(nullptr, 0, 0, 0));
    EXPECT_EQ(0u, countSent(VX_DCMD_CFG_ADD));
}

}  // namespace
}  // namespace simsrc

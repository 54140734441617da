// The microcode download's tables and bounds: the prepare answers, the largest image each
// interface's transfer commands carry, and the command count a prepare announces.
#include <gtest/gtest.h>

#include <set>

#include "commands/drive/DrvOrEncFWDwnldCp.h"
#include "commands/drive/DrvOrEncFWDwnldTexts.h"

namespace {

TEST(DrvFwDownload, PrepareAnswersAreOneTextPerStatus) {
    uint32_t count = 0;
    const drvfw::PrepareAnswer* answers = drvfw::prepareAnswers(&count);
    std::set<int32_t> seen;
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_TRUE(seen.insert(answers[i].status).second) << answers[i].status;
        EXPECT_STREQ(answers[i].text, drvfw::prepareText(answers[i].status));
        EXPECT_NE('\0', answers[i].text[0]);
    }
    EXPECT_EQ((std::set<int32_t>{1, 3, 12, 32, 50, 61, 64}), seen);
    for (int32_t other : {-1, 0, 2, 45, 250}) EXPECT_EQ(nullptr, drvfw::prepareText(other)) << other;
}

TEST(DrvFwDownload, ImageBoundsOfTheTransferFields) {
    const struct {
        uint32_t size;
        uint8_t interface;
        bool fits;
    } cases[] = {
        {0xFFFFFF, 2, true},           // 3-byte WRITE BUFFER offsets and lengths
        {0x1000000, 2, false},         //
        {0x1000000, 0, false},         // enclosures take the SCSI form
        {0xFFFF * 512, 3, true},       // 16-bit block numbers of DOWNLOAD MICROCODE
        {0xFFFF * 512 + 1, 3, false},  // one more byte needs another block
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fits, drvfw::imageRefusal(c.size, c.interface) == nullptr) << c.size << " " << int(c.interface);
}

TEST(DrvFwDownload, AnnouncedCommandsCountEveryPieceOnce) {
    const struct {
        uint32_t size;
        uint8_t mode;
        bool forceActivate;
        uint32_t count;
    } cases[] = {
        {1, 7, false, 1},     {32768, 7, false, 1}, {32769, 7, false, 2}, {65536, 7, false, 2},
        {70000, 7, false, 3}, {70000, 7, true, 4},  {70000, 5, true, 1},  {0, 7, false, 0},
    };
    for (const auto& c : cases) {
        uint32_t count = 0;
        ASSERT_EQ(0, DrvOrEncFWDwnldCp::getImageCmdCount(c.size, &count, c.mode, c.forceActivate));
        EXPECT_EQ(c.count, count) << c.size << " mode " << int(c.mode);
    }
}

}  // namespace

// The family signature table, the in-memory header scan and the version comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "commands/bbu/CtGGFlashCp.h"
#include "commands/bbu/ImageHandler.h"
#include "commands/common/FlashImage.h"
#include "commands/fwflash/CtFlshCp.h"

namespace {

TEST(FlashFamilies, TableWalk) {
    std::set<uint32_t> words;
    size_t flashable = 0;
    for (size_t i = 0; i < flashimage::kFamilyCount; ++i) {
        words.insert(flashimage::kFamilies[i].word);
        if (flashimage::kFamilies[i].flashable) ++flashable;
    }
    EXPECT_EQ(22u, flashimage::kFamilyCount);
    EXPECT_EQ(22u, words.size());
    // Eighteen flashable families and the signed-image word.
    EXPECT_EQ(19u, flashable);
    EXPECT_EQ(flashimage::kSignedImageWord, flashimage::kFamilies[flashimage::kFamilyCount - 1].word);
}

TEST(FlashVersion, CompareTable) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"7.14-33", "7.14-40", -1},
        {"1.2", "1.2.0", -1},
        {"1.2.0", "1.2", 1},
        {"2.10", "2.9", 1},
        {"4.680.00-8249", "4.680.00-8249", 0},
        {"", "", 0},
        {"5.a1", "5..1", 0},
        {"5.a.1", "5..1", -1},
        {"24.1.0-0001", "24.2.0-0010", -1},
    };
    for (const Case& c : cases) {
        const int r = CtFlshCp::CompareVersion(c.a, c.b);
        EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(-1, CtFlshCp::CompareVersion("1.2", "1.2.0"));
    EXPECT_EQ(1, CtFlshCp::CompareVersion("1.2.0", "1.2"));
}

TEST(FlashKeyValue, KeysAndBounds) {
    // u32 count, then "PACKAGEX=1", "PACKAGE=", "FlashRegion=2".
    const char texts[] = "PACKAGEX=1\0PACKAGE=\0FlashRegion=2\0";
    std::vector<uint8_t> block(4 + sizeof(texts));
    const uint32_t count = sizeof(texts) - 1;
    std::memcpy(block.data(), &count, 4);
    std::memcpy(block.data() + 4, texts, sizeof(texts));
    std::string value = "unset";
    ASSERT_TRUE(flashimage::findKeyValue("PACKAGE", block.data(), block.size(), 0, &value));
    EXPECT_EQ("", value);
    ASSERT_TRUE(flashimage::findKeyValue("FlashRegion", block.data(), block.size(), 0, &value));
    EXPECT_EQ("2", value);
    EXPECT_FALSE(flashimage::findKeyValue("Flash", block.data(), block.size(), 0, &value));
    // A block that begins past the region, or whose text runs to the region's end without a NUL.
    EXPECT_FALSE(flashimage::findKeyValue("PACKAGE", block.data(), block.size(), block.size() - 2, &value));
    EXPECT_FALSE(flashimage::findKeyValue("FlashRegion", block.data(), block.size() - 3, 0, &value));
}

TEST(FlashCrc, KnownValueAndHeaderRange) {
    EXPECT_EQ(0xCA6598D0u, flashCrc32(reinterpret_cast<const uint8_t*>("abc"), 3));
    // The CRC bytes are left out, and the range is cut at the bytes there are.
    std::vector<uint8_t> image(200, 0x5A);
    const uint32_t length = 100000;
    std::memcpy(image.data() + 24, &length, 4);
    const uint32_t crc = updateFlashHeaderCrc(image.data(), static_cast<uint32_t>(image.size()));
    std::vector<uint8_t> expected(image.begin(), image.begin() + 56);
    expected.insert(expected.end(), image.begin() + 60, image.end());
    EXPECT_EQ(flashCrc32(expected.data(), static_cast<uint32_t>(expected.size())), crc);
    uint32_t stored = 0;
    std::memcpy(&stored, image.data() + 56, 4);
    EXPECT_EQ(crc, stored);
}

TEST(GaugeModule, SplitTable) {
    struct Case {
        const char* text;
        const char* module;
        const char* version;
    } cases[] = {
        {"6536_04", "6536", "04"},    {"26536.10", "26536", "10"}, {"bq6536_6", "bq6536", "6"},
        {"ABCDEFGH", "ABCDEFGH", ""}, {"6831-123", "6831", "12"},  {"", "", ""},
    };
    for (const Case& c : cases) {
        char text[10] = {0};
        std::strncpy(text, c.text, 8);
        std::string module, version;
        CtGGFlashCp::extractModuleVersion(text, &module, &version);
        EXPECT_EQ(c.module, module) << c.text;
        EXPECT_EQ(c.version, version) << c.text;
    }
}

}  // namespace

// The algorithm names of the security-protocol records and the protocol text of pages 49 and 52.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/common/SecurityPages.h"

namespace {

typedef void (*NamesOf)(uint32_t mask, std::string& text);

void measurementNames(uint32_t mask, std::string& text) {
    secpages::getMeasurementAlgorithmNames(static_cast<uint8_t>(mask), text);
}

struct NameTable {
    const char* name;
    NamesOf names;
    int bits;  // bits the table names; higher bits are not looked at
    const char* first;
    const char* last;
};

const NameTable tables[] = {
    {"base", secpages::getBaseAlgorithmNames, 10, "TPM_ALG_RSASSA_2048", "Unknown"},
    {"hash", secpages::getHashAlgorithmNames, 8, "TPM_ALG_SHA_256", "Unknown"},
    {"measurement", measurementNames, 8, "TPM_ALG_RSASSA_2048", "Unknown"},
};

TEST(SecurityPages, EachTableNamesItsBitsInOrderAndIgnoresHigherOnes) {
    for (const NameTable& t : tables) {
        SCOPED_TRACE(t.name);
        std::string text;
        t.names(0, text);
        EXPECT_EQ(text, "");
        text.clear();
        t.names(1, text);
        EXPECT_EQ(text, t.first);
        text.clear();
        t.names(1u << (t.bits - 1), text);
        EXPECT_EQ(text, t.last);
        // Every bit named gives one name per bit, joined by ", ".
        text.clear();
        t.names((1u << t.bits) - 1, text);
        size_t names = 1;
        for (size_t at = text.find(", "); at != std::string::npos; at = text.find(", ", at + 2)) ++names;
        EXPECT_EQ(names, static_cast<size_t>(t.bits));
        if (t.bits < 32) {
            std::string beyond;
            t.names(1u << t.bits, beyond);
            EXPECT_EQ(beyond, "");
        }
    }
    // The names are appended to what the text already holds.
    std::string text = "TPM_ALG_SHA_256";
    secpages::getHashAlgorithmNames(0x2, text);
    EXPECT_EQ(text, "TPM_ALG_SHA_256, TPM_ALG_SHA_384");
}

TEST(SecurityPages, ProtocolTextReadsTheFlagsAndOnlyTheVersionsInsideThePage) {
    uint8_t page49[secpages::kPage49Size] = {0};
    uint8_t page52[secpages::kPage52Size] = {0};
    page52[8] = 200;  // more entries than 20 bytes hold
    page52[16] = 0x00;
    page52[17] = 0x12;
    struct Case {
        uint16_t flags;
        bool versionsRead;
        const char* text;
    } cases[] = {{0x0004, true, "SPDM-1.02.00"},
                 {0x0006, true, "SPDM-1.02.00"},
                 {0x0004, false, "SPDM"},
                 {0x0002, true, "CERBERUS"},
                 {0x0000, true, ""}};
    for (const Case& k : cases) {
        page49[8] = static_cast<uint8_t>(k.flags);
        page49[9] = static_cast<uint8_t>(k.flags >> 8);
        EXPECT_EQ(secpages::protocolText(page49, page52, k.versionsRead), k.text) << k.flags;
    }
}

}  // namespace

// Firmware status texts: both tables walked whole.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "access/FwStatusTable.h"

namespace {

// Both status tables are read row by row into a map from code to text, and the tests then compare
// those maps with the expected codes and wording. The walk itself checks the row count, that no
// code repeats and that the codes ascend, with one exception for 255. Its failures don't stop it,
// so the caller still gets the map.
std::map<uint32_t, std::string> walk(const FwStatusRow* table, uint32_t bytes, size_t expectedRows) {
    uint32_t rows = bytes / sizeof(FwStatusRow);
    EXPECT_EQ(expectedRows, rows);
    std::map<uint32_t, std::string> byCode;
    uint32_t previous = 0;
    for (uint32_t i = 0; i < rows; ++i) {
        uint32_t code = table[i].code;
        EXPECT_TRUE(byCode.emplace(code, table[i].text).second) << code;
        // Ascending, except that 255 stands between 88 and 89.
        if (code == 255) {
            EXPECT_EQ(88u, previous);
        } else if (previous == 255) {
            EXPECT_EQ(89u, code);
        } else {
            EXPECT_GT(code, previous);
        }
        previous = code;
    }
    return byCode;
}

TEST(FwStatusTable, BothTablesWalkedWhole) {
    // The size getter gives bytes, not rows; the walk divides by the row size before it compares
    // with 171.
    std::map<uint32_t, std::string> plain = walk(fwStatusTable, getFwStatusTableSize(), 171);
    std::map<uint32_t, std::string> oem = walk(oemFwStatusTable, getOemFwStatusTableSize(), 162);
    // The ranges agree with the row counts: 90 + 80 + 1 is 171 for the plain table and 90 + 71 + 1
    // is 162 for the OEM one. Codes 91 to 94 are in neither, and 166 to 174 only in the plain one.
    for (uint32_t code = 1; code <= 255; ++code) {
        bool inPlain = (code <= 90) || (code >= 95 && code <= 174) || code == 255;
        bool inOem = (code <= 90) || (code >= 95 && code <= 165) || code == 255;
        EXPECT_EQ(inPlain, plain.count(code) == 1) << code;
        EXPECT_EQ(inOem, oem.count(code) == 1) << code;
    }
}

TEST(FwStatusTable, WordingDiffersWhereTheOemSpeaksOfAdaptersAndArrays) {
    std::map<uint32_t, std::string> plain = walk(fwStatusTable, getFwStatusTableSize(), 171);
    std::map<uint32_t, std::string> oem = walk(oemFwStatusTable, getOemFwStatusTableSize(), 162);
    // Texts are compared exactly, so leading and trailing blanks count, as does the line break
    // that ends the OEM text of 144.
    struct Case {
        uint32_t code;
        const char* plainText;
        const char* oemText;
    } cases[] = {
        {1, "command is not supported", "command is not supported"},
        {2, "command invalid ", "command invalid "},
        {9, "array index not valid", "span index not valid"},
        {41, "", ""},
        {29, "reconstruction in progress", "Transformation in progress"},
        {121, " Indicates that there are one or more secure system drives in the system",
         " Indicates that there are one or more secure system drives in the system"},
        {144, "OEM specific backplane authentication failure", "OEM specific backplane authentication failure \n"},
        {165, "Contents of the specifed slot cannot be altered", "Contents of the specifed slot cannot be altered"},
        {255, "Invalid error status", "Invalid error status"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.plainText, plain[c.code]) << c.code;
        EXPECT_EQ(c.oemText, oem[c.code]) << c.code;
    }
    EXPECT_EQ("Certificate page read succeeded but this page not yet present in MPB", plain[170]);
    // count leaves the map alone, whereas operator[] would add 170 with an empty text.
    EXPECT_EQ(0u, oem.count(170));
}

}  // namespace

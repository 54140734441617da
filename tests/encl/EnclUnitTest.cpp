// The enclosure and phy helpers that work on records alone: connector-name joining, element
// offsets and type headers of page 01h, the connector names of page 07h, controller ports to an
// expander, link-speed texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/encl/ShowEncInfoCp.h"
#include "commands/phy/CtPhyCp.h"

namespace {

// A configuration page with one enclosure descriptor and the given type headers.
EnclConfigPage configPage(const std::vector<SesTypeHeader>& headers, int vendorLength = 0) {
    EnclConfigPage c;
    std::memset(&c, 0, sizeof(c));
    c.page[0] = 0x01;
    c.page[10] = static_cast<uint8_t>(headers.size());
    c.page[11] = static_cast<uint8_t>(36 + vendorLength);
    c.vendorInfoLength = vendorLength;
    size_t at = 48 + (vendorLength > 0 ? vendorLength : 0);
    for (const SesTypeHeader& h : headers) {
        c.page[at] = h.type;
        c.page[at + 1] = h.count;
        at += 4;
    }
    c.bytesRead = static_cast<uint32_t>(at);
    return c;
}

void putDescriptor(std::vector<uint8_t>& page, const std::string& text) {
    page.push_back(0);
    page.push_back(0);
    page.push_back(static_cast<uint8_t>(text.size() >> 8));
    page.push_back(static_cast<uint8_t>(text.size()));
    page.insert(page.end(), text.begin(), text.end());
}

std::vector<uint8_t> descriptorPage(const std::vector<std::vector<std::string>>& perType) {
    std::vector<uint8_t> page = {0x07, 0, 0, 0, 0, 0, 0, 0};
    for (const auto& texts : perType)
        for (const std::string& t : texts) putDescriptor(page, t);
    page[2] = static_cast<uint8_t>((page.size() - 4) >> 8);
    page[3] = static_cast<uint8_t>(page.size() - 4);
    return page;
}

}  // namespace

TEST(EnclTable, JoinsConnectorNamesByNumberThenByText) {
    struct Case {
        const char *first, *second, *joined;
    } cases[] = {{"C10 x4", "C9 x4", "C9 x4 & C10 x4"},
                 {"C9 x4", "C10 x4", "C9 x4 & C10 x4"},
                 {"P1 x2", "Q1 x2", "P1 x2 & Q1 x2"},
                 {"Beta", "Alpha", "Alpha & Beta"},
                 {"Beta", "", "Beta"},
                 {"", "", "unchanged"}};
    for (const Case& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(0, EnclTable::joinConnectorNames(c.first, c.second, out));
        EXPECT_EQ(c.joined, out) << c.first << " + " << c.second;
    }
    int n = 0;
    EXPECT_EQ(1, EnclTable::firstNumberIn("none", &n));
    EXPECT_EQ(-1, n);
}

TEST(EnclTable, ElementOffsetsFollowTheTypeHeaders) {
    EnclConfigPage c = configPage({{0x01, 12}, {0x02, 2}, {0x03, 4}});
    EXPECT_EQ(68, EnclTable::SESEnclGetElemOffset(c, 0x02, 1));
    EXPECT_EQ(76, EnclTable::SESEnclGetElemOffset(c, 0x03, 0));
    EXPECT_EQ(0, EnclTable::SESEnclGetElemOffset(c, 0x04, 0));
    // A vendor-specific part moves the headers, not the offsets.
    EXPECT_EQ(68, EnclTable::SESEnclGetElemOffset(configPage({{0x01, 12}, {0x02, 2}}, 20), 0x02, 1));
    // Not a configuration page, a negative vendor length, headers beyond the bytes read: absent.
    EnclConfigPage zeroed = c;
    zeroed.page[0] = 0;
    EXPECT_EQ(0, EnclTable::SESEnclGetElemOffset(zeroed, 0x01, 0));
    EnclConfigPage negative = c;
    negative.vendorInfoLength = -16;
    EXPECT_TRUE(EnclTable::typeHeaders(negative).empty());
    EnclConfigPage cut = c;
    cut.bytesRead = 48 + 4 * 2;
    EXPECT_EQ(2u, EnclTable::typeHeaders(cut).size());
    EnclConfigPage overlong = c;
    overlong.page[10] = 255;
    overlong.bytesRead = sizeof(overlong.page);
    EXPECT_EQ(240u, EnclTable::typeHeaders(overlong).size());  // (1008 - 48) / 4 headers fit
}

TEST(EnclTable, ConnectorNamesAreWalkedByTheirLengths) {
    // Named slots and power supplies before the connectors: the names are found all the same.
    EnclConfigPage c = configPage({{0x01, 2}, {0x02, 1}, {0x19, 3}});
    std::vector<uint8_t> page =
        descriptorPage({{"Slots", "Bay 0", "Bay 1"}, {"Power", "PSU A"}, {"Connectors", "C10", "", "C9"}});
    EXPECT_EQ((std::vector<std::string>{"C10", "C9"}), EnclTable::connectorNames(c, page.data(), page.size()));
    // A descriptor that claims more than the page holds is cut at its end.
    std::vector<uint8_t> shortPage(page.begin(), page.end() - 1);
    shortPage[3] = static_cast<uint8_t>(shortPage.size() - 4);
    EXPECT_EQ((std::vector<std::string>{"C10", "C"}), EnclTable::connectorNames(c, shortPage.data(), shortPage.size()));
    // More headers than the page has descriptors for: the walk stops at the page's end.
    EnclConfigPage more = configPage({{0x01, 2}, {0x02, 1}, {0x19, 200}});
    EXPECT_EQ(2u, EnclTable::connectorNames(more, page.data(), page.size()).size());
}

TEST(EnclTable, InquiryFieldsAreTrimmed) {
    struct Case {
        std::string in, out;
    } cases[] = {{"QEN     ", "QEN"}, {"        ", " "}, {"A B\t", "A B"}};
    for (Case c : cases) {
        EnclTable::trimInquiryField(c.in);
        EXPECT_EQ(c.out, c.in);
    }
}

TEST(ShowEncInfoCp, PortNumbersToAnExpander) {
    VX_SAS_PHY_CONNECTIONS phys;
    std::memset(&phys, 0, sizeof(phys));
    const uint64_t expander = 0x500000000000A000ull;
    auto set = [&](int i, uint64_t address, uint32_t type, uint32_t port, bool valid) {
        phys.phy[i].sasAddressLow = static_cast<uint32_t>(address);
        phys.phy[i].sasAddressHigh = static_cast<uint32_t>(address >> 32);
        phys.phy[i].port = type | (port << 11) | (valid ? 1u << 17 : 0u);
    };
    for (int i = 0; i < 4; ++i) set(i, expander, 2, 5, true);  // one port over four phys
    set(4, expander + 1, 2, 6, true);                          // another expander
    set(5, expander, 3, 7, true);                              // a fanout expander
    set(6, expander, 2, 8, false);                             // port not valid
    for (int i = 7; i < 12; ++i) set(i, expander, 2, 10 + i, true);
    phys.count = 200;  // more than the record holds: only its 24 entries are read
    uint8_t ports[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, ShowEncInfoCp::populatePortNumber(phys, expander, ports));
    // Room for four: the port of phy 7 onward fill the rest, a fifth is not kept.
    EXPECT_EQ((std::vector<uint8_t>{5, 17, 18, 19}), std::vector<uint8_t>(ports, ports + 4));
}

TEST(ShowEncInfoCp, ElementStatusWords) {
    const char* words[] = {"Unsupported", "OK",      "Critical",      "Non Critical",     "Unrecoverable",
                           "Missing",     "Unknown", "Not Available", "No access allowed"};
    for (uint32_t code = 0; code < 16; ++code) {
        json::Object row;
        ShowEncInfoCp::PrintEnclEleStatus(code, row);
        const json::String& s = row["Status"];
        EXPECT_EQ(code < 9 ? words[code] : "INVALID STATUS VALUE", s.getValue()) << code;
    }
}

TEST(CtPhyCp, LinkSpeedTextsAndCodes) {
    struct Case {
        const char* value;
        const char* text;
        int code;  // -1: refused
    } cases[] = {{"12", "12.0", 8}, {"12.0", "12.0", 8}, {"12.00", "12.0", 8}, {"12.05", "Not_Valid", -1},
                 {"1.5", "1.5", 1}, {"1", "1.0", -1},    {"0", "0.0", 0},      {"3", "3.0", 2},
                 {"6", "6.0", 4},   {"12.", "12.", -1}};
    for (const Case& c : cases) {
        std::string text = CtPhyCp::normaliseLinkSpeed(c.value);
        EXPECT_EQ(c.text, text) << c.value;
        uint8_t code = 0xEE;
        EXPECT_EQ(c.code >= 0, CtPhyCp::speedCode(text, &code)) << c.value;
        if (c.code >= 0) {
            EXPECT_EQ(c.code, code) << c.value;
        }
    }
    EXPECT_EQ("N/A", CtPhyCp::linkSpeedText(0xFF, true));
    EXPECT_EQ("Not In Range ", CtPhyCp::linkSpeedText(0xFF, false));
    EXPECT_EQ("Not In Range ", CtPhyCp::linkSpeedText(3, false));
    EXPECT_EQ("SSP Target", CtPhyCp::deviceTypeText(1u << 9));
    EXPECT_EQ("Fanout Expander", CtPhyCp::deviceTypeText(3 | (1u << 7)));
    EXPECT_EQ("SATA Device", CtPhyCp::deviceTypeText(0x08 | (1u << 8)));
    EXPECT_EQ("-", CtPhyCp::deviceTypeText(0));
}

// The simulated IOC's configuration-page store: every action on pages of each attribute, what
// it refuses and what it keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Ioc.h"

using iocsim::Exchange;
using iocsim::Ioc;
using iocsim::json;

namespace {

// Checks the page store of the simulated IOC by giving each stored copy of one page its own fill
// byte, so that the byte found afterwards tells which copy was read or overwritten. A page image
// is 8 bytes, a 4-byte header and 4 fill bytes, kept as hex text in the adapter state. Each
// request runs against that state through a fresh Ioc, so whatever must last between requests has
// to be in the JSON.
std::string hexOf(uint8_t fill) {
    std::vector<uint8_t> b(8, fill);
    b[1] = 2;  // page length in words
    b[3] = 9;  // page type
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t v : b) {
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

// One page, type 9 number 1, whose current, NVRAM and default copies are filled with 0xC1, 0xA1
// and 0xD1; only the attributes vary.
json adapterWith(uint8_t attributes) {
    return json{{"pages", json::array({json{{"type", 9},
                                            {"number", 1},
                                            {"attributes", attributes},
                                            {"current", hexOf(0xC1)},
                                            {"nvram", hexOf(0xA1)},
                                            {"default", hexOf(0xD1)}}})}};
}

struct Result {
    uint16_t status;
    std::vector<uint8_t> data;
};

// Sends one configuration request and returns the status, read low byte first from reply bytes 14
// and 15, with the 8 bytes read back. A refusal shows in that status, while execute itself must
// still succeed.
Result request(json& adapter, uint8_t action, uint8_t number = 1, std::vector<uint8_t> out = {}) {
    uint8_t frame[28] = {0};
    frame[0] = action;
    frame[3] = 4;
    frame[22] = number;
    frame[23] = 9;
    uint8_t reply[256] = {0};
    std::vector<uint8_t> in(8, 0);
    Exchange x{frame,
               sizeof(frame),
               reply,
               sizeof(reply),
               in.data(),
               static_cast<uint32_t>(in.size()),
               out.empty() ? nullptr : out.data(),
               static_cast<uint32_t>(out.size())};
    bool changed = false;
    EXPECT_TRUE(Ioc(adapter).execute(x, &changed));
    return Result{static_cast<uint16_t>(reply[14] | (reply[15] << 8)), in};
}

TEST(IocSim, PageActionsKeepWhatThePageAllowsAndRefuseTheRest) {
    const std::vector<uint8_t> written = {0, 0, 0, 0, 0x77, 0x77, 0x77, 0x77};
    const struct {
        const char* name;
        uint8_t attributes, action;
        uint16_t status;
        uint8_t current, nvram;  // the copies' fill byte afterwards
    } cases[] = {
        {"read current", 0x00, 1, 0x0000, 0xC1, 0xA1},   {"write current, read-only", 0x00, 2, 0x0020, 0xC1, 0xA1},
        {"write current", 0x10, 2, 0x0000, 0x77, 0xA1},  {"write NVRAM, changeable", 0x10, 4, 0x0020, 0xC1, 0xA1},
        {"write NVRAM", 0x20, 4, 0x0000, 0x77, 0x77},    {"default", 0x10, 3, 0x0000, 0xD1, 0xA1},
        {"unknown action", 0x20, 7, 0x0020, 0xC1, 0xA1},
    };
    for (const auto& c : cases) {
        json adapter = adapterWith(c.attributes);
        Result r = request(adapter, c.action, 1, c.action == 2 || c.action == 4 ? written : std::vector<uint8_t>{});
        EXPECT_EQ(c.status, r.status) << c.name;
        // Eight hex digits are the 4 header bytes. They are skipped because the written data has a
        // zero header, unlike hexOf's.
        EXPECT_EQ(hexOf(c.current).substr(8), adapter["pages"][0]["current"].get<std::string>().substr(8)) << c.name;
        EXPECT_EQ(hexOf(c.nvram).substr(8), adapter["pages"][0]["nvram"].get<std::string>().substr(8)) << c.name;
    }
    json adapter = adapterWith(0x20);
    // Byte 4 is the first one after the header: action 6 returns the NVRAM fill and action 5 the
    // default fill.
    EXPECT_EQ(0xA1, request(adapter, 6).data[4]);
    EXPECT_EQ(0xD1, request(adapter, 5).data[4]);
    EXPECT_EQ(0x0022, request(adapter, 1, 2).status);
    // Twelve bytes are offered to a page whose header gives 2 words, or 8 bytes.
    EXPECT_EQ(0x0023, request(adapter, 2, 1, std::vector<uint8_t>(12, 0x55)).status);
    // A hard reset reloads the current copy from NVRAM.
    request(adapter, 2, 1, written);
    Ioc(adapter).hardReset();
    // The whole image is compared here, header included, so nothing of the earlier write may
    // remain.
    EXPECT_EQ(hexOf(0xA1), adapter["pages"][0]["current"].get<std::string>());
}

}  // namespace

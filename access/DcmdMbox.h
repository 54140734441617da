// The 12-byte DCMD mailbox, read as bytes or as three 32-bit words.
#pragma once

#include <cstdint>
#include <cstring>

struct DcmdMbox {
    union {
        uint8_t b[12];
        uint16_t s[6];
        uint32_t w[3];
    };
    DcmdMbox() { std::memset(b, 0, sizeof(b)); }
    DcmdMbox(uint32_t w0, uint32_t w1, uint32_t w2) {
        w[0] = w0;
        w[1] = w1;
        w[2] = w2;
    }
};
static_assert(sizeof(DcmdMbox) == 12, "mailbox is 12 bytes");

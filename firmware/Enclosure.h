// Enclosure lists: the classic list (144-byte entries, room for 32) and the extended list
// (532-byte entries that lead with their own length).
#pragma once

#include <cstddef>
#include <cstdint>

struct VX_ENCL_ENTRY {
    uint16_t deviceId;
    uint8_t reserved2;
    uint8_t slotCount;
    uint8_t psCount;
    uint8_t fanCount;
    uint8_t tempSensorCount;
    uint8_t alarmCount;
    uint8_t simCount;
    uint8_t faultState;
    uint8_t enclType;  // 1 SAFTE, 2 SES, 3 SGPIO, 4 smart carrier
    uint8_t reserved11;
    uint8_t position;
    uint8_t connectorIndex;  // 255 none
    uint8_t reserved14;
    uint8_t driveCount;
    uint8_t reserved16;
    uint8_t needsAttention;
    uint8_t reserved18[126];
};
static_assert(sizeof(VX_ENCL_ENTRY) == 144, "a classic enclosure entry is 144 bytes");
static_assert(offsetof(VX_ENCL_ENTRY, slotCount) == 3, "slot count at 3");
static_assert(offsetof(VX_ENCL_ENTRY, faultState) == 9, "fault state at 9");
static_assert(offsetof(VX_ENCL_ENTRY, connectorIndex) == 13, "connector index at 13");
static_assert(offsetof(VX_ENCL_ENTRY, driveCount) == 15, "drive count at 15");
static_assert(offsetof(VX_ENCL_ENTRY, needsAttention) == 17, "attention byte at 17");

const uint32_t kMaxClassicEnclosures = 32;

// Reply of VX_DCMD_ENCL_GET_LIST.
struct VX_ENCL_LIST {
    uint32_t count;
    uint8_t reserved4[4];
    VX_ENCL_ENTRY encl[kMaxClassicEnclosures];
};
static_assert(sizeof(VX_ENCL_LIST) == 4616, "the enclosure list is 4616 bytes");

struct VX_ENCL_EXT_ENTRY {
    uint32_t length;  // bytes of this entry; leads to the next
    uint8_t reserved4[2];
    uint16_t deviceId;
    uint16_t slotCount;
    uint8_t reserved10;
    uint8_t psCount;
    uint8_t fanCount;
    uint8_t tempSensorCount;
    uint8_t alarmCount;
    uint8_t simCount;
    uint8_t faultState;  // non-zero: the enclosure needs attention
    uint8_t enclType;
    uint8_t reserved18;
    uint8_t position;
    uint8_t connectorIndex;
    uint8_t subtype;
    uint8_t reserved22[6];
    uint16_t driveCount;
    uint8_t reserved30[502];
};
static_assert(sizeof(VX_ENCL_EXT_ENTRY) == 532, "an extended enclosure entry is 532 bytes");
static_assert(offsetof(VX_ENCL_EXT_ENTRY, deviceId) == 6, "device id at 6");
static_assert(offsetof(VX_ENCL_EXT_ENTRY, slotCount) == 8, "slot count at 8");
static_assert(offsetof(VX_ENCL_EXT_ENTRY, psCount) == 11, "power supplies at 11");
static_assert(offsetof(VX_ENCL_EXT_ENTRY, faultState) == 16, "fault state at 16");
static_assert(offsetof(VX_ENCL_EXT_ENTRY, connectorIndex) == 20, "connector index at 20");
static_assert(offsetof(VX_ENCL_EXT_ENTRY, subtype) == 21, "subtype at 21");
static_assert(offsetof(VX_ENCL_EXT_ENTRY, driveCount) == 28, "drive count at 28");

// Head of the extended list (mailbox byte 0 = 1): dataSize counts the bytes after these 8.
struct VX_ENCL_EXT_LIST {
    uint32_t dataSize;
    uint32_t count;
};
// The first read of the extended list.
const uint32_t kEnclExtFirstReadLength = 40;

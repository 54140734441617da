// A caller's description of a new VD on one array of drives given by enclosure and slot.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"

class EnclSlotId;
class VdIdMfi;

struct VdCreateParams {
    uint8_t raidLevel = 0;     // 0, 1, 5 or 6
    uint8_t stripSizeExp = 7;  // a strip has 2^n blocks
    uint8_t readPolicy = 2;    // 0 read ahead, 1 adaptive, other none
    uint8_t writePolicy = 1;   // 0 write back, other write through
    uint8_t ioPolicy = 1;      // 0 cached, other direct
    uint8_t diskCachePolicy = 0;
    uint8_t alwaysWriteBack = 0;
    uint8_t powerSavePolicy = 0;
    uint8_t encryptionType = 0;
    uint32_t piEnabled = 0;  // its low byte is written
    uint8_t sscdType = 0;
    uint8_t nonShared = 0;  // bit 0: exclusive access
    uint8_t noBgi = 0;
    uint8_t emulationType = 0;  // 2: 512-byte emulation forced
    uint64_t startBlock = 0;
    uint64_t size = 0;  // blocks of the LD
    uint64_t maxSize = 0;
    ArrayList<EnclSlotId*>* drives = nullptr;  // not owned
    VdIdMfi* vdId = nullptr;                   // out: the new VD's id, the caller's
};

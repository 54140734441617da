// The PSoC channel of an IT adapter (command 1.49): reserve and release the two-wire bus, write
// and read bytes, each step one toolbox request; and the PSoC version read.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

enum : uint32_t { kPsocReserve = 0, kPsocRelease = 1, kPsocRead = 2, kPsocWrite = 3 };
// Largest transfer of one read or write (the frame's length fields are 16 bits).
const uint32_t kPsocMaxTransfer = 0xFFFF;

uint32_t PsocOperation(QxLibCmdParam* packet);
uint32_t psocReserveChannel(QxLibCmdParam* packet);
uint32_t psocReleaseChannel(QxLibCmdParam* packet);
uint32_t psocIstwiRead(QxLibCmdParam* packet);
uint32_t psocIstwiWrite(QxLibCmdParam* packet);
// The PSoC's 8 version bytes into buffer.
uint32_t psocReadVersion(uint32_t ctrlId, uint8_t* buffer);

}  // namespace qxit

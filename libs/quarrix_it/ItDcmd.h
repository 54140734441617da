// Firmware commands (DCMDs) the library emulates for IT adapters, carried by packet 6.3.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kDcmdInputSize = 32;
const uint32_t kSasConfigPageHead = 31;

typedef uint32_t (*DcmdHandler)(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);

struct DcmdRow {
    uint32_t opcode;
    const char* name;
    DcmdHandler handler;
};

// The emulated opcodes, in opcode order.
const DcmdRow* dcmdTable(uint32_t* count);

uint32_t SendDCMDPassthru(QxLibCmdParam* packet);
// Page read and write through a page record (opcodes 0x07040000 and 0x01400100).
uint32_t GetSASConfigPageFunc(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);
// Opcode 0x01130200: readies the adapter for a drive or expander firmware download.
uint32_t PrepareForPDFirmwareDownload(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);
// Writes SAS IO unit page 1 (32 bytes as read) with zero device-missing delays replaced by 60 and
// 25, unless the adapter keeps the page read-only (answers 0 then, nothing written).
uint32_t SetIOUnitPage1(uint32_t ctrlId, uint8_t* page);

}  // namespace qxit

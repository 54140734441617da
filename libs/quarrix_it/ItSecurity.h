// Certificate-slot operations (CSR export, chain import, slot management) through the security
// control tool of the toolbox, and the out-of-band controller state.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"

namespace qxit {

const uint32_t kSlotMgmtRecordSize = 8;
const uint32_t kChainRecordSize = 4104;
const uint32_t kCsrRecordSize = 1312;
const uint32_t kOobStateSize = 4;

uint32_t SlotManagement(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);
uint32_t ImportCertificateChain(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);
uint32_t ExportCSR(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);
uint32_t GetOOBStatus(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input);

}  // namespace qxit

// The configuration record an IR3 adapter would hold after importing one kept foreign volume.
#pragma once

#include <cstdint>

#include "firmware/QxLibCmd.h"

namespace qxir3 {

// The active configuration followed, kind by kind, by the foreign volume's array, LD and spares;
// the header always, the body when size holds it.
uint32_t ReadConfigAfterImportFunc(uint32_t ctrlId, uint32_t index, uint8_t* buffer, uint32_t size);

// Handler of the library command (the index at packet byte 8).
uint32_t ReadConfigAfterImport(QxLibCmdParam* packet);

}  // namespace qxir3

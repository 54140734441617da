// The event registration input both libraries take, as the library's own registration fills it.
#pragma once

#include <cstdint>

namespace qxcore {

// 776 bytes: u32 count, 64 entries {u32 controller id, u32 filter word, u32 first log sequence
// number}, the callback's 32-bit address.
const uint32_t kAenInputSize = 776;
const uint32_t kAllEvents = 0x0000FFFF;

// Fills input for the library's own registration over every controller of a controller list
// (u16 count, ids from byte 4): every locale from class 0, each controller from the entry after
// its newest log entry (the first word of seqInfo's 20-byte reply, plus one). A failing seqInfo
// goes to failed; with stopAtFailure its status is returned at once, else the entry starts at 0.
uint32_t FillInternalAenInput(const uint8_t* list, uint8_t* input, uint32_t (*seqInfo)(uint32_t ctrlId, uint8_t* info),
                              bool stopAtFailure, void (*failed)(uint32_t rval));

}  // namespace qxcore

// The library's own event registration input.
#include "qxcore/QxAenInput.h"

#include <cstring>

#include "qxcore/QxBytes.h"

namespace qxcore {

uint32_t FillInternalAenInput(const uint8_t* list, uint8_t* input, uint32_t (*seqInfo)(uint32_t, uint8_t*),
                              bool stopAtFailure, void (*failed)(uint32_t)) {
    std::memset(input, 0, kAenInputSize);
    uint32_t count = rd16(list, 0);
    if (count > 64) count = 64;
    wr32(input, 0, count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* entry = input + 4 + 12 * i;
        uint32_t ctrlId = rd32(list, 4 + 4 * i);
        wr32(entry, 0, ctrlId);
        wr32(entry, 4, kAllEvents);
        uint8_t info[20] = {0};
        uint32_t rval = seqInfo(ctrlId, info);
        if (rval != 0) {
            failed(rval);
            if (stopAtFailure) return rval;
            continue;
        }
        wr32(entry, 8, rd32(info, 0) + 1);
    }
    return 0;
}

}  // namespace qxcore

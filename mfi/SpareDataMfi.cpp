/*
 * Answers two hot-spare flags as 0 or 1 by masking the borrowed entry's spareType, -1 without an
 * entry.
 */
#include "mfi/SpareDataMfi.h"

int32_t SpareDataMfi::isEnclAffinity(uint8_t* out) {
    if (spareEntry == nullptr) return -1;
    *out = (spareEntry->spareType & kSpareEnclAffinity) ? 1 : 0;
    return 0;
}

int32_t SpareDataMfi::isRevertible(uint8_t* out) {
    if (spareEntry == nullptr) return -1;
    *out = (spareEntry->spareType & kSpareRevertible) ? 1 : 0;
    return 0;
}

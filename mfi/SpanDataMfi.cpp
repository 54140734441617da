/*
 * Answers a span's start block and block count from the borrowed entry, -1 without one.
 */
#include "mfi/SpanDataMfi.h"

int32_t SpanDataMfi::getStartBlock(uint64_t* out) {
    if (spanEntry == nullptr) return -1;
    *out = spanEntry->startBlock;
    return 0;
}

int32_t SpanDataMfi::getNumBlocks(uint64_t* out) {
    if (spanEntry == nullptr) return -1;
    *out = spanEntry->numBlocks;
    return 0;
}

// The 64-byte MFI frame inside its own block.
#include "access/MfiFrame.h"

#include <cstdint>
#include <cstring>

MfiFrame::MfiFrame() : block(new uint8_t[kBlockSize]) {
    uintptr_t start = reinterpret_cast<uintptr_t>(block);
    uintptr_t aligned = (start + kAlignment - 1) & ~static_cast<uintptr_t>(kAlignment - 1);
    frame = block + (aligned - start);
    clear();
}

MfiFrame::~MfiFrame() { delete[] block; }

void MfiFrame::clear() { std::memset(frame, 0, kSize); }

namespace {
bool fits(uint32_t offset, uint32_t width) { return offset + width <= MfiFrame::kSize && offset % width == 0; }
}  // namespace

void MfiFrame::setU8(uint32_t offset, uint8_t value) {
    if (fits(offset, 1)) frame[offset] = value;
}

void MfiFrame::setU16(uint32_t offset, uint16_t value) {
    if (!fits(offset, 2)) return;
    for (uint32_t i = 0; i < 2; ++i) frame[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void MfiFrame::setU32(uint32_t offset, uint32_t value) {
    if (!fits(offset, 4)) return;
    for (uint32_t i = 0; i < 4; ++i) frame[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void MfiFrame::setU64(uint32_t offset, uint64_t value) {
    if (!fits(offset, 8)) return;
    for (uint32_t i = 0; i < 8; ++i) frame[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void MfiFrame::setBytes(uint32_t offset, const void* bytes, uint32_t length) {
    if (offset > kSize || length > kSize - offset) return;
    std::memcpy(frame + offset, bytes, length);
}

uint8_t MfiFrame::getU8(uint32_t offset) const { return offset < kSize ? frame[offset] : 0; }

uint16_t MfiFrame::getU16(uint32_t offset) const {
    return offset + 2 <= kSize ? static_cast<uint16_t>(frame[offset] | (frame[offset + 1] << 8)) : 0;
}

uint32_t MfiFrame::getU32(uint32_t offset) const {
    if (offset + 4 > kSize) return 0;
    uint32_t value = 0;
    for (uint32_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(frame[offset + i]) << (8 * i);
    return value;
}

uint64_t MfiFrame::getU64(uint32_t offset) const {
    if (offset + 8 > kSize) return 0;
    return static_cast<uint64_t>(getU32(offset)) | (static_cast<uint64_t>(getU32(offset + 4)) << 32);
}

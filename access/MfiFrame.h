// The 64-byte MFI frame, placed at a 64 KiB boundary inside its own block.
#pragma once

#include <cstdint>

class MfiFrame {
public:
    enum : uint32_t { kSize = 64, kBlockSize = 65536 + 1024, kAlignment = 65536 };

    MfiFrame();
    ~MfiFrame();
    MfiFrame(const MfiFrame&) = delete;
    MfiFrame& operator=(const MfiFrame&) = delete;

    // Little-endian; a write past byte 63 or off the field's width alignment is ignored.
    void setU8(uint32_t offset, uint8_t value);
    void setU16(uint32_t offset, uint16_t value);
    void setU32(uint32_t offset, uint32_t value);
    void setU64(uint32_t offset, uint64_t value);
    void setBytes(uint32_t offset, const void* bytes, uint32_t length);

    uint8_t getU8(uint32_t offset) const;
    uint16_t getU16(uint32_t offset) const;
    uint32_t getU32(uint32_t offset) const;
    uint64_t getU64(uint32_t offset) const;

    uint8_t* getFrame() const { return frame; }
    void clear();

private:
    uint8_t* block;
    uint8_t* frame;
};

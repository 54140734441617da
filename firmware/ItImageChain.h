// Bounded reads of IT adapter image files and the walk of their extended-image chains, shared by
// the image analysis of the command layer and the IT library's flashing.
#pragma once

#include <cstdint>

namespace itimage {

const uint32_t kExtHeaderSize = 64;
// Longest extended-image chain followed; a longer one is taken for a cycle.
const unsigned kMaxChain = 64;

// An image in memory; every read answers false instead of leaving it.
class Bytes {
public:
    Bytes(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}
    uint64_t size() const { return size_; }
    const uint8_t* data() const { return data_; }
    bool has(uint64_t off, uint64_t length) const { return off <= size_ && length <= size_ - off; }
    bool u8(uint64_t off, uint8_t* v) const {
        if (!has(off, 1)) return false;
        *v = data_[off];
        return true;
    }
    bool u16(uint64_t off, uint16_t* v) const {
        if (!has(off, 2)) return false;
        *v = static_cast<uint16_t>(data_[off] | data_[off + 1] << 8);
        return true;
    }
    bool u32(uint64_t off, uint32_t* v) const {
        if (!has(off, 4)) return false;
        const uint8_t* p = data_ + off;
        *v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
             static_cast<uint32_t>(p[3]) << 24;
        return true;
    }

private:
    const uint8_t* data_;
    uint64_t size_;
};

enum class ChainEnd { Found, ZeroLink, Broken };

// Walks the extended-image headers from base + first, every link taken from the same base, and
// hands each header (its type and file offset) to visit, which answers true to stop there. A
// zero link (or endMarker) ends the chain; a header outside the image, a link seen before or a
// chain longer than kMaxChain breaks it.
template <class Visit>
ChainEnd walkExtChain(const Bytes& image, uint64_t base, uint32_t first, uint32_t endMarker, Visit visit) {
    uint64_t seen[kMaxChain];
    unsigned count = 0;
    uint32_t next = first;
    while (next != 0 && next != endMarker) {
        for (unsigned i = 0; i < count; ++i)
            if (seen[i] == next) return ChainEnd::Broken;
        if (count == kMaxChain) return ChainEnd::Broken;
        seen[count++] = next;
        const uint64_t at = base + next;
        uint8_t type = 0;
        uint32_t link = 0;
        if (!image.has(at, kExtHeaderSize) || !image.u8(at, &type) || !image.u32(at + 12, &link))
            return ChainEnd::Broken;
        if (visit(type, at)) return ChainEnd::Found;
        next = link;
    }
    return ChainEnd::ZeroLink;
}

}  // namespace itimage

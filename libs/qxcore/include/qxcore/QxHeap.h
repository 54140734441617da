// Heap byte buffers of the C allocator, owned for a scope.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace qxcore {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using HeapBytes = std::unique_ptr<uint8_t, FreeDeleter>;

// size zeroed bytes (one for a size of 0), or null.
inline uint8_t* ZeroedBytes(uint32_t size) { return static_cast<uint8_t*>(std::calloc(1, size == 0 ? 1 : size)); }

}  // namespace qxcore

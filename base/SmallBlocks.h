// Blocks of one small size for the many list nodes and json values an answer is made of: taken
// from a free list or carved from a chunk, given back to the list, never to the general heap.
// Each thread keeps its own lists. Sanitized builds use the general heap, so that their checks
// see every block.
#pragma once

#include <cstddef>
#include <new>

#include "base/Memory.h"

namespace smallblocks {

#if defined(__SANITIZE_ADDRESS__)
const bool kPooled = false;
#else
const bool kPooled = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

// Blocks of `Size` bytes (a multiple of 8), 8-byte aligned.
template <size_t Size, bool Pooled = kPooled>
class Pool {
public:
    static_assert(Size >= sizeof(FreeBlock) && Size % 8 == 0, "a block holds a link and keeps 8-byte alignment");

    static void* take() {
        if (!Pooled) return ::operator new(Size);
        FreeBlock* block = freeList;
        if (block != nullptr) {
            freeList = block->next;
            return block;
        }
        if (carved == chunkEnd) {
            // The allocation-failure exit of the general heap applies to chunks too.
            carved = static_cast<char*>(allocOrExit(Size * kPerChunk));
            chunkEnd = carved + Size * kPerChunk;
        }
        void* p = carved;
        carved += Size;
        return p;
    }

    static void give(void* p) {
        if (p == nullptr) return;
        if (!Pooled) {
            ::operator delete(p);
            return;
        }
        FreeBlock* block = static_cast<FreeBlock*>(p);
        block->next = freeList;
        freeList = block;
    }

private:
public:
    static const size_t kPerChunk = 256;

private:
    static thread_local FreeBlock* freeList;
    static thread_local char* carved;
    static thread_local char* chunkEnd;
};

template <size_t Size, bool Pooled>
thread_local FreeBlock* Pool<Size, Pooled>::freeList = nullptr;
template <size_t Size, bool Pooled>
thread_local char* Pool<Size, Pooled>::carved = nullptr;
template <size_t Size, bool Pooled>
thread_local char* Pool<Size, Pooled>::chunkEnd = nullptr;

// The pool for objects of type T.
template <typename T>
using PoolFor = Pool<(sizeof(T) < sizeof(FreeBlock) ? sizeof(FreeBlock) : (sizeof(T) + 7) / 8 * 8)>;

}  // namespace smallblocks

// Class-specific allocation through the pool of the class's size: RAV_SMALL_BLOCKS(Node) in the
// class body.
#define RAV_SMALL_BLOCKS(Self)                                                                   \
    static void* operator new(size_t size) {                                                     \
        static_assert(alignof(Self) <= 8, "blocks are 8-byte aligned");                          \
        return size == sizeof(Self) ? smallblocks::PoolFor<Self>::take() : ::operator new(size); \
    }                                                                                            \
    static void operator delete(void* p, size_t size) {                                          \
        if (size == sizeof(Self))                                                                \
            smallblocks::PoolFor<Self>::give(p);                                                 \
        else                                                                                     \
            ::operator delete(p);                                                                \
    }

// One extent of an array's space, in blocks of the member drives; free when it has no VD.
#pragma once

#include <cstdint>

class VirtualDisk;

class ArraySpaceInfo {
public:
    ArraySpaceInfo(uint64_t startBlock, uint64_t numBlocks, VirtualDisk* vd)
        : startBlock(startBlock), numBlocks(numBlocks), vd(vd) {}
    virtual ~ArraySpaceInfo() {}
    uint64_t getStartBlock() const { return startBlock; }
    uint64_t getNumBlocks() const { return numBlocks; }
    VirtualDisk* getVd() const { return vd; }  // not owned; null for free space
    // Same start and size; the occupying VD is not compared.
    bool isEqual(const ArraySpaceInfo* other) const {
        return other && startBlock == other->startBlock && numBlocks == other->numBlocks;
    }

private:
    uint64_t startBlock;
    uint64_t numBlocks;
    VirtualDisk* vd;
};

// The edition block: which OEM ids' controllers this build manages.
#pragma once

#include <cstdint>

struct EditionBlock {
    char marker[32];     // lower-case hexadecimal, never interpreted
    uint8_t mode;        // 1 every id; 3 every id but the listed ones; else only the listed ones
    uint8_t oemIds[24];  // 0xFF ends the list early; blanks after it
    char trailerMarker[32];
    char terminator;
};
static_assert(sizeof(EditionBlock) == 90, "the edition block is a 90-byte record");

// The blocks of the two editions.
extern const EditionBlock kRavcliEditionBlock;
extern const EditionBlock kValtcliEditionBlock;

// The block of this build: ravcli's until the program selects its edition's.
const EditionBlock& buildEditionBlock();
void selectEditionBlock(const EditionBlock& block);

// The filter rule over any block.
bool isOemSupportedBy(const EditionBlock& block, uint8_t oemId);

// The filter over this build's block.
bool isOemSupported(uint8_t oemId);
// A second build constant read by the help table's entry filter.
int getBuildOemFlag();

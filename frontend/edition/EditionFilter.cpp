// The edition blocks and the OEM filter over this build's block.
#include "frontend/edition/EditionBlock.h"

// Any 32 lower-case hexadecimal characters, the same at both ends.
#define RAV_EDITION_MARKER                                                                                            \
    {                                                                                                                 \
        '5', 'b', '0', 'e', '9', '3', 'c', '1', 'd', '7', 'a', '2', '4', 'f', '6', '8', 'b', '3', 'c', '5', '9', 'e', \
            '0', '7', 'a', '1', 'f', '2', 'd', '8', '4', '6'                                                          \
    }

const EditionBlock kRavcliEditionBlock = {RAV_EDITION_MARKER,
                                          3,
                                          {2,   0xFF, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                           ' ', ' ',  ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
                                          RAV_EDITION_MARKER,
                                          0};

const EditionBlock kValtcliEditionBlock = {RAV_EDITION_MARKER,
                                           2,
                                           {2,   0xFF, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ',  ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
                                           RAV_EDITION_MARKER,
                                           0};

namespace {

const EditionBlock* g_buildEditionBlock = &kRavcliEditionBlock;

}  // namespace

const EditionBlock& buildEditionBlock() { return *g_buildEditionBlock; }
void selectEditionBlock(const EditionBlock& block) { g_buildEditionBlock = &block; }

bool isOemSupportedBy(const EditionBlock& block, uint8_t oemId) {
    if (block.mode == 1) return true;
    bool found = false;
    for (int i = 0; i < 24 && block.oemIds[i] != 0xFF; ++i) {
        if (block.oemIds[i] == oemId) {
            found = true;
            break;
        }
    }
    return block.mode == 3 ? !found : found;
}

bool isOemSupported(uint8_t oemId) { return isOemSupportedBy(buildEditionBlock(), oemId); }

int getBuildOemFlag() { return 0; }

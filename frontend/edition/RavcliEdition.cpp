// Edition block of ravcli: every OEM id but 2.
#include "frontend/edition/EditionBlock.h"

const EditionBlock& buildEditionBlock() { return kRavcliEditionBlock; }

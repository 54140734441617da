// Edition block of valtcli, the OEM edition: OEM id 2 only.
#include "frontend/edition/EditionBlock.h"

const EditionBlock& buildEditionBlock() { return kValtcliEditionBlock; }

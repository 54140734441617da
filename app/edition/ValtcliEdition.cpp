// Edition block of valtcli, the OEM edition: OEM id 2 only.
#include "app/edition/Edition.h"
#include "frontend/edition/EditionBlock.h"

void selectBuildEdition() { selectEditionBlock(kValtcliEditionBlock); }

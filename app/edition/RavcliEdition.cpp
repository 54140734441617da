// Edition block of ravcli: every OEM id but 2.
#include "app/edition/Edition.h"
#include "frontend/edition/EditionBlock.h"

void selectBuildEdition() { selectEditionBlock(kRavcliEditionBlock); }

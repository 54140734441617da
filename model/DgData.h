// The drive-group data interface behind the DiskGroup element; it adds nothing to the base.
#pragma once

#include "model/RaidElementData.h"

class DgData : public RaidElementData {
public:
    DgData(Controller* controller, RaidElementId* id) : RaidElementData(controller, id) {}
    ~DgData() override {}
};

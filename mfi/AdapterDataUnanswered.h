// Base of the controller data object: every operation answers "not available" (-1) until the
// data object answers it.
#pragma once

#include "model/AdapterData.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class AdapterDataUnanswered : public AdapterData {
public:
    AdapterDataUnanswered(Controller* controller, RaidElementId* id) : AdapterData(controller, id) {}
    ~AdapterDataUnanswered() override {}

#define RAV_ADAPTER_OP(result, name, params, args) \
    result name params override { return -1; }
#define RAV_ADAPTER_DATA_OP RAV_ADAPTER_OP
#include "model/AdapterDataOps.def"
#undef RAV_ADAPTER_DATA_OP
#undef RAV_ADAPTER_OP
};

#pragma GCC diagnostic pop

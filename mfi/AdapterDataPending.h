// The controller-data operations not built yet: each answers -1 until its data object implements it.
#pragma once

#include "model/AdapterData.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class AdapterDataPending : public AdapterData {
public:
    AdapterDataPending(Controller* controller, RaidElementId* id) : AdapterData(controller, id) {}
    ~AdapterDataPending() override {}

#define RAV_ADAPTER_OP(result, name, params, args) \
    result name params override { return -1; }
#define RAV_ADAPTER_DATA_OP RAV_ADAPTER_OP
#include "model/AdapterDataOps.def"
#undef RAV_ADAPTER_DATA_OP
#undef RAV_ADAPTER_OP
};

#pragma GCC diagnostic pop

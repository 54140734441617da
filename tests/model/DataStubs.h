// Data objects whose every operation answers "not available"; fakes override what they use.
#pragma once

#include <string>

#include "model/AdapterData.h"
#include "model/PdData.h"
#include "model/VdData.h"

namespace fake {

// Turns each operation list into a class of overrides that report failure. The .def file is
// expanded once per class, and every generated override returns notAvailable for its result type:
// -1 for numbers, an empty string for std::string, nothing for void. Output parameters are left
// unwritten, so callers must check the status before reading them.
template <typename R>
R notAvailable() {
    // The cast follows the result type, so an unsigned 8-bit result reads 255.
    return R(-1);
}
template <>
inline std::string notAvailable<std::string>() {
    return std::string();
}
template <>
inline void notAvailable<void>() {}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class AdapterDataStub : public AdapterData {
public:
    using AdapterData::AdapterData;
#define RAV_ADAPTER_OP(result, name, params, args) \
    result name params override { return notAvailable<result>(); }
#define RAV_ADAPTER_DATA_OP RAV_ADAPTER_OP
#include "model/AdapterDataOps.def"
#undef RAV_ADAPTER_DATA_OP
#undef RAV_ADAPTER_OP
};

class PdDataStub : public PdData {
public:
    using PdData::PdData;
#define RAV_PD_OP(result, name, params, args) \
    result name params override { return notAvailable<result>(); }
#include "model/PdDataOps.def"
#undef RAV_PD_OP
};

class VdDataStub : public VdData {
public:
    using VdData::VdData;
#define RAV_VD_OP(result, name, params, args) \
    result name params override { return notAvailable<result>(); }
#include "model/VdDataOps.def"
#undef RAV_VD_OP
};

#pragma GCC diagnostic pop

}  // namespace fake

// Bases of the drive and VD data objects: every operation answers "not available" (-1, an
// empty text) until the data object that owns the record behind it answers it.
#pragma once

#include <string>

#include "model/PdData.h"
#include "model/VdData.h"

namespace mfi {

template <typename R>
R unanswered() {
    return R(-1);
}
template <>
inline std::string unanswered<std::string>() {
    return std::string();
}
template <>
inline void unanswered<void>() {}

}  // namespace mfi

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class PdDataUnanswered : public PdData {
public:
    using PdData::PdData;
#define RAV_PD_OP(result, name, params, args) \
    result name params override { return mfi::unanswered<result>(); }
#include "model/PdDataOps.def"
#undef RAV_PD_OP
};

class VdDataUnanswered : public VdData {
public:
    using VdData::VdData;
#define RAV_VD_OP(result, name, params, args) \
    result name params override { return mfi::unanswered<result>(); }
#include "model/VdDataOps.def"
#undef RAV_VD_OP
};

#pragma GCC diagnostic pop

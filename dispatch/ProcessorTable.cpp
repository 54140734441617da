// The processor registrations as data.
#include "dispatch/ProcessorTable.h"

#include "access/ControllerTypes.h"
#include "command/TokenIds.h"

#define RAV_UNPAREN(...) __VA_ARGS__

namespace {
#define RAV_CP_ROW(family, cls, registry, ids, types)          \
    const uint16_t family##_##cls##_ids[] = {RAV_UNPAREN ids}; \
    const uint16_t family##_##cls##_types[] = {RAV_UNPAREN types};
#include "dispatch/ProcessorTable.def"
#undef RAV_CP_ROW
}  // namespace

#define RAV_CP_ROW(family, cls, registry, ids, types)                       \
    {CpFamily::family,                                                      \
     #cls,                                                                  \
     CpRegistry::registry,                                                  \
     family##_##cls##_ids,                                                  \
     static_cast<uint8_t>(sizeof(family##_##cls##_ids) / sizeof(uint16_t)), \
     family##_##cls##_types,                                                \
     static_cast<uint8_t>(sizeof(family##_##cls##_types) / sizeof(uint16_t))},
const CpRegistrationRow kProcessorRegistrations[] = {
#include "dispatch/ProcessorTable.def"
};
#undef RAV_CP_ROW

const uint16_t kProcessorRegistrationCount = sizeof(kProcessorRegistrations) / sizeof(kProcessorRegistrations[0]);

bool CpRegistrationRow::accepts(uint16_t typeCode) const {
    if (acceptsEveryType()) return true;
    for (uint8_t i = 0; i < typeCount; ++i)
        if (types[i] == typeCode) return true;
    return false;
}

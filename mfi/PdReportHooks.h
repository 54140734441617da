// The drive reports are built above this layer (they fill json documents); the drive data
// object reaches them through these hooks, which the report builders install.
#pragma once

#include <cstdint>
#include <string>

namespace json {
class Object;
}  // namespace json

class PdDataMfi;

struct PdReportHooks {
    int32_t (*info)(PdDataMfi& pd, json::Object& out);
    int32_t (*row)(PdDataMfi& pd, json::Object& out);
    int32_t (*detail)(PdDataMfi& pd, json::Object& out);
    int32_t (*smartCarrier)(PdDataMfi& pd, json::Object& out);
    std::string (*legend)();
    std::string (*jbodLegend)();
};

// Null hooks (or none installed) make the report operations answer -1.
void setPdReportHooks(const PdReportHooks* hooks);
const PdReportHooks* getPdReportHooks();

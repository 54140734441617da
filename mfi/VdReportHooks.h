// The VD reports are built above this layer (they fill json documents); the VD data object
// reaches them through these hooks, which the report builders install.
#pragma once

#include <cstdint>
#include <string>

namespace json {
class Object;
}  // namespace json

class VdDataMfi;

struct VdReportHooks {
    int32_t (*summary)(VdDataMfi& vd, json::Object& out);
    int32_t (*row)(VdDataMfi& vd, json::Object& out);
    int32_t (*foreignRow)(VdDataMfi& vd, json::Object& out);
    int32_t (*detail)(VdDataMfi& vd, json::Object& out);
    int32_t (*jbodRow)(VdDataMfi& vd, json::Object& out);
    int32_t (*jbodDetail)(VdDataMfi& vd, json::Object& out);
    std::string (*legend)(uint32_t oemId);
    std::string (*jbodEpdLegend)(bool epd);
};

// Null hooks (or none installed) make the report operations answer -1.
void setVdReportHooks(const VdReportHooks* hooks);
const VdReportHooks* getVdReportHooks();

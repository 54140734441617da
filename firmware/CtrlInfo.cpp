// The capability-bit table of the controller information record and its accessors.
#include "firmware/CtrlInfo.h"

#include <algorithm>
#include <array>
#include <cstring>

const CtrlInfoBit ctrlInfoBits[] = {
#define CTRL_INFO_BIT(name, byte, mask) {#name, byte, mask},
#include "firmware/CtrlInfoBits.def"
#undef CTRL_INFO_BIT
};
const uint32_t ctrlInfoBitCount = sizeof(ctrlInfoBits) / sizeof(ctrlInfoBits[0]);

namespace {
uint8_t* byteOf(VX_CTRL_INFO& info, uint16_t offset) { return reinterpret_cast<uint8_t*>(&info) + offset; }
}  // namespace

bool ctrlInfoBit(const VX_CTRL_INFO& info, CtrlInfoBitId bit) {
    const CtrlInfoBit& row = ctrlInfoBits[bit];
    return (reinterpret_cast<const uint8_t*>(&info)[row.byte] & row.mask) != 0;
}

void setCtrlInfoBit(VX_CTRL_INFO& info, CtrlInfoBitId bit, bool on) {
    const CtrlInfoBit& row = ctrlInfoBits[bit];
    uint8_t* b = byteOf(info, row.byte);
    *b = static_cast<uint8_t>(on ? (*b | row.mask) : (*b & ~row.mask));
}

const CtrlInfoBit* findCtrlInfoBit(const char* name) {
    // The rows by name, the first of a name first: a profile names its capabilities on every read.
    constexpr size_t kRows = sizeof(ctrlInfoBits) / sizeof(ctrlInfoBits[0]);
    static const std::array<const CtrlInfoBit*, kRows> byName = [] {
        std::array<const CtrlInfoBit*, kRows> rows;
        for (size_t i = 0; i < kRows; ++i) rows[i] = &ctrlInfoBits[i];
        // By name, then by place (no buffer: this layer allocates nothing).
        std::sort(rows.begin(), rows.end(), [](const CtrlInfoBit* a, const CtrlInfoBit* b) {
            const int order = std::strcmp(a->name, b->name);
            return order < 0 || (order == 0 && a < b);
        });
        return rows;
    }();
    const auto it = std::lower_bound(byName.begin(), byName.end(), name, [](const CtrlInfoBit* row, const char* n) {
        return std::strcmp(row->name, n) < 0;
    });
    return it != byName.end() && std::strcmp((*it)->name, name) == 0 ? *it : nullptr;
}

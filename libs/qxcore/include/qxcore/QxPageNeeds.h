// The bytes each caller of the adapter libraries takes from a configuration page
// (QxPageNeeds.def): the need it passes to its page reader, and the rows for the table's checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qxcore {

enum PageNeed : uint32_t {
#define QX_PAGE_NEED(name, library, caller, type, ext, number, bytes) name = bytes,
#include "qxcore/QxPageNeeds.def"
#undef QX_PAGE_NEED
};

struct PageNeedRow {
    const char* name;
    const char* library;
    const char* caller;
    uint8_t type;
    uint8_t extType;
    uint8_t number;
    uint32_t bytes;
};

const PageNeedRow kPageNeedRows[] = {
#define QX_PAGE_NEED(name, library, caller, type, ext, number, bytes) \
    {#name, #library, caller, type, ext, number, bytes},
#include "qxcore/QxPageNeeds.def"
#undef QX_PAGE_NEED
};
const size_t kPageNeedRowCount = sizeof(kPageNeedRows) / sizeof(kPageNeedRows[0]);

}  // namespace qxcore

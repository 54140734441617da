// The IR3 event catalogue's rows, from Ir3EventCatalogue.def; a row too many or too few conflicts
// with the declared size and fails the build.
#include "libs/quarrix_ir3/Ir3EventCatalogue.h"

namespace {

constexpr uint32_t classLocale(int cls, uint32_t locale, uint32_t flags) {
    return (locale & 0xFFFF) | ((static_cast<uint32_t>(cls) & 0xFF) << 16) | ((flags & 0xFF) << 24);
}

}  // namespace

static_assert(sizeof(void*) != 4 || sizeof(qxir3::QX_EVT_DESC_S) == 16, "a catalogue row is 16 bytes");

#define QX_IR3_EVENT(code, cls, locale, flags, argType, text) {code, classLocale(cls, locale, flags), argType, text},
extern "C" {
const qxir3::QX_EVT_DESC_S qxir3_EventDescription[] = {
#include "libs/quarrix_ir3/Ir3EventCatalogue.def"
};
const qxir3::QX_EVT_DESC_S qxir3_DiagEvtDescription[1] = {
    {qxir3::kDiagEventCode, classLocale(2, 0x0020, 0), 0, "Diagnostic trigger fired"}};
}
#undef QX_IR3_EVENT

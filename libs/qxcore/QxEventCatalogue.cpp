// The IT event catalogue rows.
#include "qxcore/QxEventCatalogue.h"

namespace qxcore {

#define QX_EVENT(code, locale, eventClass, argType, text) {code, locale, eventClass, 0, argType, text},
const EventDescriptionRow EventDescription[kEventCodes] = {
#include "libs/qxcore/QxEventCatalogue.def"
};
#undef QX_EVENT

const EventDescriptionRow* EventRow(uint32_t code) { return code < kEventCodes ? &EventDescription[code] : nullptr; }

const char* EventDescriptionText(uint32_t code) {
    const EventDescriptionRow* row = EventRow(code);
    return row != nullptr && row->text != nullptr ? row->text : "";
}

}  // namespace qxcore

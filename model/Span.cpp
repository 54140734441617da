// The model's element for one span of a virtual drive.
#include "model/Span.h"

RaidElement* Span::create(RaidElementData* data, Controller* controller) {
    SpanData* typed = dynamic_cast<SpanData*>(data);
    return typed ? new Span(typed, controller) : nullptr;
}

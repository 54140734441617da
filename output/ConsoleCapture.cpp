/*
 * Holds back console text in a JSON run: beginTextAnswer switches the one shared capture on,
 * OsCtPrint::print tests it and appends, and takeConsoleCapture hands the text over and resets the
 * state for the next capture.
 */
#include "output/ConsoleCapture.h"

#include <cstring>

#include "output/OutputSink.h"

const char* const kCapturedTextMember = "Text";

namespace {

// An event log or support log of a full controller stays far below this.
const size_t kCaptureLimit = 64u * 1024u * 1024u;

struct Capture {
    bool active = false;
    bool cut = false;
    std::string text;
};

Capture& capture() {
    static Capture c;
    return c;
}

}  // namespace

void beginTextAnswer() {
    if (getGlobalOutputFormat() == kOutputJson) capture().active = true;
}

bool consoleCaptureActive() { return capture().active; }

void captureConsoleText(const char* text) {
    Capture& c = capture();
    // After a cut even a short text is dropped, so what is kept is one unbroken beginning.
    if (text == nullptr || c.cut) return;
    size_t length = strlen(text);
    if (c.text.size() + length > kCaptureLimit) {
        c.text.append(text, kCaptureLimit - c.text.size());
        c.cut = true;
        return;
    }
    c.text.append(text, length);
}

std::string takeConsoleCapture() {
    Capture& c = capture();
    std::string out;
    out.swap(c.text);
    c.active = false;
    c.cut = false;
    return out;
}

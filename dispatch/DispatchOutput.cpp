// The command layer's console output.
#include "dispatch/DispatchOutput.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "base/UserFile.h"
#include "dispatch/CommandStatus.h"
#include "document/json/Json.h"
#include "output/ConsoleCapture.h"
#include "output/CtMessage.h"
#include "output/OutputSink.h"

namespace {

// In JSON mode standard output carries the JSON document alone.
bool toStandardError() { return getGlobalOutputFormat() == kOutputJson; }

}  // namespace

// An active console capture outranks JSON mode: the text then takes the normal printMessage path
// instead of going to standard error.
void printDispatchText(const char* text) {
    if (text == nullptr) return;
    if (toStandardError() && !consoleCaptureActive())
        std::fputs(text, stderr);
    else
        printMessage(MSG_STRING, text);
}

// Unlike printDispatchText, this does not ask about a capture: JSON mode alone sends the message
// to standard error.
void printDispatchMessage(uint32_t id) {
    if (!toStandardError()) {
        printMessage(id);
        return;
    }
    CtMessage message(id);
    std::fputs(message.getText().c_str(), stderr);
}

std::string asOneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    bool lineEnd = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            // A line end only sets a flag, and the blank is written once another character
            // follows. Leading and trailing line ends therefore vanish: "\r\nA\r\n\nB\n" becomes
            // "A B".
            lineEnd = !line.empty();
            continue;
        }
        if (lineEnd) line += ' ';
        lineEnd = false;
        line += c;
    }
    return line;
}

void noteFileRefusal(const std::string& path, int why) { userfile::noteRefusal(path, why); }

void printDispatchStatus(int code, const char* text, uint8_t ctrlIndex, bool named) {
    printCommandStatus(code, text, ctrlIndex, named);
}

void printAnswer(const json::Object& answer) { outputObject(answer); }

// The answer is moved on, so the caller must not rely on its content afterwards.
void printAnswer(json::Object&& answer) { outputObject(std::move(answer)); }

// The command layer's console output: catalogue messages and failure statuses.
#pragma once

#include <cstdint>
#include <string>

// A text printed unchanged (message id 1); on standard error in JSON mode unless the answer
// keeps the console text.
void printDispatchText(const char* text);
// A console-catalogue message without arguments; on standard error in JSON mode.
void printDispatchMessage(uint32_t id);
// A text written for the console as one line, as an answer's JSON string takes it: without the line
// ends that frame it there, each run of line ends inside it one blank.
std::string asOneLine(const std::string& text);
// Names a file the command refused and why, on standard error (see base/UserFile.h).
void noteFileRefusal(const std::string& path, int why);
// A failure of the command layer as a "Command Status" answer; `named`: with its "Controller"
// under /call too.
void printDispatchStatus(int code, const char* text, uint8_t ctrlIndex, bool named = false);

namespace json {
class Object;
}

// Prints one answer through the run's writer and finishes the controller's output.
void printAnswer(const json::Object& answer);
// The same; the answer is handed over.
void printAnswer(json::Object&& answer);

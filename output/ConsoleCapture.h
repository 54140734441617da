// Console text kept for the answer: a processor whose answer is text in every format starts a
// capture; under J the console printer keeps the text instead of writing it, and the next
// answer carries its lines, so the run still prints one JSON document.
#pragma once

#include <string>

// The answer member that holds the captured lines.
extern const char* const kCapturedTextMember;

// Starts keeping console text when the run's format is JSON; otherwise the text is printed as usual.
void beginTextAnswer();
bool consoleCaptureActive();
// Appends console text to the capture (bounded; the excess is dropped and counted).
void captureConsoleText(const char* text);
// Ends the capture and returns what it kept.
std::string takeConsoleCapture();

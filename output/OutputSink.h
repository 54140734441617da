// The output sink between finished answer trees and standard output or the output file,
// the "Controllers" envelope of JSON runs, the writer slots and the shared answer containers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/json/Json.h"
#include "output/json/Writer.h"

// Output formats.
const int kOutputJson = 1;
const int kOutputText = 2;

// The run's output format (kOutputText until the front end sets it).
void setGlobalOutputFormat(int format);
int getGlobalOutputFormat();
// The writer of the run's output format (writerForFormat).
json::Writer* getCurrentWriter();

// Start-up: clears the buffer, makes the writers and the shared containers, fills the slots.
void initOutput();
void setWriters(json::Writer* jsonWriter, json::Writer* textWriter, json::Writer* otherWriter);
void initOutputFileNames();
// The writer slot of an output format: 1 JSON, 2 text, anything else the silent writer.
json::Writer* writerForFormat(int format);

// Containers and texts shared by every command processor.
json::Array& sharedDetailedStatusRows();
json::Object& sharedResponseObject();
json::Array& sharedResponseArray();
std::string& sharedErrorText();
std::string& sharedOperationName();

// Print one answer through the current writer and end the controller's output.
void outputObject(const json::Object& value);
// The same; a held answer is taken over rather than copied.
void outputObject(json::Object&& value);
// While holding, the first answer given to outputObject waits, a copy, until the held answer is
// printed: by printHeldAnswer, or first thing when anything else is printed. For a processor's
// answer, whose status its result may still change.
void holdAnswers(bool on);
bool holdingAnswers();
// Prints the held answer, if any, and closes the output file after it. A failure description
// makes its "Command Status" a failure with that description first. True when one was printed.
bool printHeldAnswer(const char* failureDescription = nullptr);
// Gives a held failure answer that says nothing of its own ("None") that description.
void describeHeldFailure(const char* description);
void outputArray(const json::Array& value);
void outputString(const json::TrivialType_T<std::string>& value);
void outputLong(const json::TrivialType_T<long>& value);
void outputULongLong(const json::TrivialType_T<unsigned long long>& value);
void outputBool(const json::TrivialType_T<bool>& value);
void outputNull(const json::Null& value);
void outputElement(const json::UnknownElement& value);

void appendOutput(const char* text);
// The text appendOutput adds to when it adds as it is (JSON output, not paged): the answer
// being written; null otherwise.
std::string* jsonAnswerBuffer();
// appendOutput of the first `length` bytes of a text that holds no NUL among them.
void appendOutput(const char* text, size_t length);
void flushOutput();
void finishControllerOutput();

// Standard output, when no terminal, waits in a buffer of its own (kHeldOutputBytes) until
// releaseStandardOutput: the run's answers reach a reader only once the controllers' libraries
// have let the host go, so a reader that takes them late holds up no other run.
const size_t kHeldOutputBytes = 8u << 20;
void holdStandardOutput();
// Writes what was held; later output follows as usual.
void releaseStandardOutput();
int printOutputBuffer(const char* text);

// Settings made by the front end and the command loop.
void setOutputPageLength(uint32_t lines);
void setOutputLineCount(uint32_t count);
uint32_t getOutputLineCount();
// Sends later output to the named file (appended) instead of standard output.
void setOutputFile(const std::string& name);
void clearOutputFileFlag();
// Closes the output file after an answer; the next flush reopens it and appends.
void closeOutputFile();
// The number of controller entries the envelope of this command will hold.
void setControllerEntries(uint32_t count);
// How many answers have been finished so far in this run (entries of the envelope under JSON).
uint32_t getFinishedAnswerCount();

// Buffering, paging, the output file and the "Controllers" envelope.
#include "output/OutputSink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "base/FileIO.h"
#include "base/UserFile.h"
#include "output/CommandStatus.h"
#include "output/Keyboard.h"
#include "output/OutputErrors.h"
#include "output/OutputFlags.h"
#include "output/json/JWriter.h"
#include "output/json/LWriter.h"
#include "output/json/UnknowWriter.h"

namespace {

// Holds at most kLimit bytes and is always followed by a zero byte.
const uint32_t kLimit = 2047;

// The state of all output of the run. buffer[used] is kept zero because the buffer is printed
// through "%s". Unpaged JSON gathers in collectedJson instead, and the two entry counts decide
// when the "Controllers" envelope opens and closes.
struct Sink {
    char buffer[2048];
    uint32_t used;
    uint32_t pageLength;
    uint32_t lineCount;
    std::string* collectedJson;
    uint8_t outputFile;
    std::string* outputFileName;
    FileIO* fileService;
    FileHandle* file;
    uint32_t entriesExpected;
    uint32_t entriesLeft;
    uint32_t answersFinished;
};

// The values follow the field order, so a field added to Sink needs its value at the same place
// here.
Sink sink = {{0}, 0, 0, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, 0, 0};

// Standard output's buffer while it is held, mapped when first held and never unmapped, as stdio
// writes it out after every destructor has run. Mapped rather than static or allocated: it holds
// text only, and a leak check at exit would otherwise read all of its pages for pointers.
char* heldOutput = nullptr;
// While true, finishControllerOutput leaves its text in the stream instead of flushing after each
// answer.
bool outputHeld = false;

// In the order JSON, text, other formats. Null until setWriters runs, which is why outputValue
// tests the writer.
json::Writer* slots[3] = {nullptr, nullptr, nullptr};

// The string is set up on first use, so this also works before initOutput has run.
std::string& collected() {
    if (sink.collectedJson == nullptr) initOutputFileNames();
    return *sink.collectedJson;
}

std::string& fileName() {
    if (sink.outputFileName == nullptr) initOutputFileNames();
    return *sink.outputFileName;
}

// Makes no room itself: callers keep used + len within kLimit, so the zero byte lands at index
// 2047 at the latest.
void store(const char* text, size_t len) {
    memcpy(sink.buffer + sink.used, text, len);
    sink.used += static_cast<uint32_t>(len);
    sink.buffer[sink.used] = '\0';
}

// Goes byte by byte so that a page ends exactly after its last newline. With pageLength 2,
// "a\nb\nc" is flushed after b's newline, waits for Enter, and leaves c in the buffer. A full
// buffer is flushed too, but without waiting.
void appendPaged(const char* text, size_t length) {
    for (const char* p = text; p != text + length; ++p) {
        store(p, 1);
        if (*p == '\n') ++sink.lineCount;
        bool pageFull = sink.lineCount >= sink.pageLength;
        if (sink.used >= kLimit || pageFull) flushOutput();
        if (pageFull) {
            Keyboard::getInstance()->waitForEnter();
            sink.lineCount = 0;
        }
    }
}

struct HeldAnswer {
    bool holding = false;
    bool held = false;
    json::Object answer;
};

HeldAnswer& heldAnswer() {
    static HeldAnswer h;
    return h;
}

// A printed answer is kept to the end of the process rather than freed: the run ends soon after,
// and freeing a large answer's many small blocks costs more than the exit that drops them. Freed
// where the leak check looks at the end (the sanitized builds).
void keepPrinted(json::Object&& answer) {
#if defined(RAV_LEAK_CHECKED)
    // The local takes over the contents and frees them on return.
    json::Object freed = std::move(answer);
#else
    // Only the pointer is static, so no destructor runs over the vector and its answers at exit.
    static std::vector<std::unique_ptr<json::Object> >* const printed = new std::vector<std::unique_ptr<json::Object> >;
    printed->push_back(std::unique_ptr<json::Object>(new json::Object(std::move(answer))));
#endif
}

template <typename T>
void outputValue(const T& value, bool emptyFirst) {
    // What was held comes first.
    printHeldAnswer();
    // Objects pass false and follow any text already collected; the other values pass true and
    // discard it.
    if (emptyFirst) collected().clear();
    json::Writer* writer = getCurrentWriter();
    if (writer != nullptr) writer->write(value);
    finishControllerOutput();
    collected().clear();
}

}  // namespace

void initOutputFileNames() {
    static std::string json;
    static std::string name;
    sink.collectedJson = &json;
    sink.outputFileName = &name;
    sink.fileService = FileIO::getInstance();
}

// The shared objects are function-local statics, built on first call and destroyed in reverse
// order. The calls whose results are dropped are there to build them now, in this order; the two
// strings of initOutputFileNames come early and so outlive the writers.
void initOutput() {
    memset(sink.buffer, 0, sizeof sink.buffer);
    sink.used = 0;
    initOutputFileNames();
    sharedErrorText();
    sharedOperationName();
    static json::JWriter jsonWriter;
    static json::UnknowWriter otherWriter;
    static json::LWriter textWriter;
    sharedDetailedStatusRows();
    sharedResponseObject();
    sharedResponseArray();
    setWriters(&jsonWriter, &textWriter, &otherWriter);
}

void setWriters(json::Writer* jsonWriter, json::Writer* textWriter, json::Writer* otherWriter) {
    slots[0] = jsonWriter;
    slots[1] = textWriter;
    slots[2] = otherWriter;
}

json::Writer* writerForFormat(int format) {
    if (format == kOutputJson) return slots[0];
    if (format == kOutputText) return slots[1];
    return slots[2];
}

json::Array& sharedDetailedStatusRows() {
    static json::Array rows;
    return rows;
}
json::Object& sharedResponseObject() {
    static json::Object object;
    return object;
}
json::Array& sharedResponseArray() {
    static json::Array array;
    return array;
}
std::string& sharedErrorText() {
    static std::string text;
    return text;
}
std::string& sharedOperationName() {
    static std::string text;
    return text;
}

void outputObject(const json::Object& value) {
    HeldAnswer& h = heldAnswer();
    // Only one answer is held. A second one goes on to outputValue, which prints the held one
    // first, so the answers keep their order.
    if (h.holding && !h.held) {
        h.answer = value;
        h.held = true;
        return;
    }
    outputValue(value, false);
}

void outputObject(json::Object&& value) {
    HeldAnswer& h = heldAnswer();
    if (h.holding && !h.held) {
        // Moving spares a copy of an answer that may be large; the overload above has to copy.
        h.answer = std::move(value);
        h.held = true;
        return;
    }
    outputValue(value, false);
}

// Switching holding off prints nothing: an answer already held stays until printHeldAnswer or the
// next output.
void holdAnswers(bool on) { heldAnswer().holding = on; }

bool holdingAnswers() { return heldAnswer().holding; }

bool printHeldAnswer(const char* failureDescription) {
    HeldAnswer& h = heldAnswer();
    if (!h.held) return false;
    // Cleared before printing because outputValue calls this function again; the inner call then
    // returns at once instead of recursing.
    h.held = false;
    json::Object answer = std::move(h.answer);
    // A moved-from object may still hold something, so it is emptied for the next answer.
    h.answer.clear();
    // Looked up with find first, because [] adds a member that is not there and would give the
    // answer a status block it never had.
    if (failureDescription != nullptr && answer.find(kCommandStatusMember) != answer.end()) {
        json::Object& status = answer[kCommandStatusMember];
        status["Status"] = json::String("Failure");
        status["Description"] = json::String(failureDescription);
    }
    outputValue(answer, false);
    closeOutputFile();
    keepPrinted(std::move(answer));
    return true;
}
void describeHeldFailure(const char* description) {
    HeldAnswer& h = heldAnswer();
    if (!h.held || h.answer.find(kCommandStatusMember) == h.answer.end()) return;
    json::Object& status = h.answer[kCommandStatusMember];
    // Both must exist before [] is used, which would add them. The casts below also rely on both
    // being strings, as CommandStatus stores them.
    if (status.find("Status") == status.end() || status.find("Description") == status.end()) return;
    const std::string& result = static_cast<const json::String&>(status["Status"]).getValue();
    const std::string& said = static_cast<const json::String&>(status["Description"]).getValue();
    // Fills in only a failure that has no description yet; a success or a more specific text is
    // left alone.
    if (result == "Failure" && said == "None") status["Description"] = json::String(description);
}

void outputArray(const json::Array& value) { outputValue(value, true); }
void outputString(const json::TrivialType_T<std::string>& value) { outputValue(value, true); }
void outputLong(const json::TrivialType_T<long>& value) { outputValue(value, true); }
void outputULongLong(const json::TrivialType_T<unsigned long long>& value) { outputValue(value, true); }
void outputBool(const json::TrivialType_T<bool>& value) { outputValue(value, true); }
void outputNull(const json::Null& value) { outputValue(value, true); }
void outputElement(const json::UnknownElement& value) { outputValue(value, true); }

// Lets a writer append to the collected JSON directly. On null, with paging on or another format,
// the text has to go through appendOutput.
std::string* jsonAnswerBuffer() {
    if (sink.pageLength != 0 || getGlobalOutputFormat() != kOutputJson) return nullptr;
    return &collected();
}

void appendOutput(const char* text) {
    if (text == nullptr) return;
    appendOutput(text, strlen(text));
}

void appendOutput(const char* text, size_t len) {
    if (text == nullptr || len == 0) return;
    // Paging is tested before the format, so paged JSON also passes through the fixed buffer.
    if (sink.pageLength != 0) {
        appendPaged(text, len);
        return;
    }
    if (getGlobalOutputFormat() == kOutputJson) {
        collected().append(text, len);
        return;
    }
    if (sink.used + len <= kLimit) {
        store(text, len);
        return;
    }
    // Fills the buffer, flushes and goes on. With 2000 bytes used and 100 to add, 47 go out with
    // the first flush and 53 with the second. If the buffer is already full, the first round
    // stores nothing and only flushes.
    while (len > 0) {
        size_t room = kLimit - sink.used;
        size_t piece = len < room ? len : room;
        store(text, piece);
        flushOutput();
        text += piece;
        len -= piece;
    }
}

void flushOutput() {
    if (sink.used == 0) return;
    if (sink.outputFile != 0) {
        sink.fileService = FileIO::getInstance();
        int why = 0;
        // Opened by the first flush that has text and kept open for later ones until
        // closeOutputFile.
        if (sink.file == nullptr) sink.file = userfile::openAppend(fileName(), "a+", &why);
        if (sink.file == nullptr) {
            noteOutputWriteFailure(fileName().c_str(), why);
        } else if (sink.fileService->printf(sink.file, "%s", sink.buffer) < 0) {
            noteOutputWriteFailure(fileName().c_str(), errno);
            setDriveFull(true);
        }
    } else {
        printf("%s", sink.buffer);
    }
    // Emptied after a failed write too: the failure has been recorded and the text is not tried
    // again.
    memset(sink.buffer, 0, sizeof sink.buffer);
    sink.used = 0;
}

void finishControllerOutput() {
    ++sink.answersFinished;
    if (getGlobalOutputFormat() != kOutputJson) {
        flushOutput();
        return;
    }
    // Equal counts mean that no entry is out yet. With 2 expected, the first answer prints the
    // opening and a comma (2 to 1), the second only the closing (1 to 0). With 0 expected, an
    // answer gets both and is a document of its own.
    if (sink.entriesLeft == sink.entriesExpected) fputs("{\n\"Controllers\":[\n", stdout);
    const std::string& text = collected();
    // Written by size, so neither percent signs nor zero bytes in the text matter.
    fwrite(text.data(), 1, text.size(), stdout);
    if (sink.entriesLeft > 0) --sink.entriesLeft;
    if (sink.entriesLeft > 0)
        fputs(",\n", stdout);
    else
        fputs("\n]\n}\n", stdout);
    if (!outputHeld) fflush(stdout);
}

void holdStandardOutput() {
    // On a terminal nothing is held, so each answer shows as soon as it is finished.
    if (outputHeld || isatty(STDOUT_FILENO)) return;
    if (heldOutput == nullptr) {
        void* pages = mmap(nullptr, kHeldOutputBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Without the pages the output goes out as it comes.
        if (pages == MAP_FAILED) return;
        heldOutput = static_cast<char*>(pages);
    }
    // If the stream refuses the buffer the flag stays false, and every finished answer is flushed
    // as usual.
    outputHeld = setvbuf(stdout, heldOutput, _IOFBF, kHeldOutputBytes) == 0;
}

void releaseStandardOutput() {
    if (!outputHeld) return;
    // The stream keeps the mapped buffer; from here on each finished JSON answer is flushed again.
    outputHeld = false;
    // A failed write shows in the stream's error flag, which the run's end checks.
    fflush(stdout);
}

int printOutputBuffer(const char* text) {
    printf("%s", sink.buffer);
    return text == nullptr ? 0 : static_cast<int>(strlen(text));
}

void setOutputPageLength(uint32_t lines) { sink.pageLength = lines; }
void setOutputLineCount(uint32_t count) { sink.lineCount = count; }
uint32_t getOutputLineCount() { return sink.lineCount; }

// Only notes the name; the file is opened by the next flush that has text.
void setOutputFile(const std::string& name) {
    fileName() = name;
    sink.outputFile = 1;
}

// Later flushes go to standard output. A file that is already open stays open, and closeOutputFile
// still needs its name.
void clearOutputFileFlag() { sink.outputFile = 0; }

void closeOutputFile() {
    // May be called at any time and repeatedly: without an open file there is nothing to do.
    if (sink.file == nullptr) return;
    // Buffered text meets a full disk only here; a file this run made that holds nothing goes.
    if (const int why = userfile::closeAppend(sink.file, fileName())) noteOutputWriteFailure(fileName().c_str(), why);
    sink.file = nullptr;
}

uint32_t getFinishedAnswerCount() { return sink.answersFinished; }

void setControllerEntries(uint32_t count) {
    // Inside an open envelope the count is what is still to come, so one run
    // prints one document even when its answers are counted in steps.
    bool open = sink.entriesLeft > 0 && sink.entriesLeft < sink.entriesExpected;
    if (open && count > 0) {
        // Entries already printed plus those to come. With 3 expected and 1 left, a count of 4
        // gives 2 + 4 = 6 expected and 4 left; the two still differ, so no second opening is
        // printed.
        sink.entriesExpected = (sink.entriesExpected - sink.entriesLeft) + count;
        sink.entriesLeft = count;
        return;
    }
    // Equal counts make the next answer print the opening.
    sink.entriesExpected = count;
    sink.entriesLeft = count;
}

// The program-wide debug-log call.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include <string>
#include <vector>

extern "C" int debugLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Plain messages (no control characters) written again and again, a leading run of them at a time,
// as one debugLog call per message would write them, a line each under the time stamp of the
// write: each line is kept with the time stamp it was last written with, so that a repeat is one
// copy into the log.
class RepeatedLogLines {
public:
    // One more message: plain text without control characters or its line break.
    void add(const char* message, size_t length);
    size_t count() const { return messageEnds.size(); }
    // The first `lines` messages at `level`.
    void write(int level, size_t lines);

private:
    // Every kept line under the current time stamp, and `lines` of them at least.
    void stampLines(size_t lines);

    std::string messages;
    std::vector<uint32_t> messageEnds;
    std::string text;                // the lines made so far, time stamps and line breaks included
    std::vector<uint32_t> lineEnds;  // where each of them ends in `text`, its line break included
    time_t second = -1;              // the time stamp they carry
    uint32_t serial = 0;
    size_t prefixLength = 0;
};

// Messages written again and again in any order, each as one debugLog call would write it, a line
// under the time stamp of the write: each line is kept with the time stamp it was last written
// with, so that a repeat is one copy into the log.
class KeptLogLines {
public:
    // One more message, debugLog's for the format and arguments; false (nothing kept) when it is
    // not a plain line of its own (a control character, or longer than a line holds).
    bool add(const char* format, ...) __attribute__((format(printf, 2, 3)));
    size_t count() const { return lines.size(); }
    // Room for `count` messages of `bytes` in all.
    void reserve(size_t count, size_t bytes);
    // Messages [first, first + count) at `level`, one after another, under the time stamp of the
    // last line the log took, or of the last takeStamp since.
    void write(int level, size_t first, size_t count);
    // The current time as the stamp of the kept lines written next.
    static void takeStamp();

private:
    struct Line {
        uint32_t begin, end;  // in `text`, its line break included
        uint32_t serial;      // the time stamp it carries
        time_t second;
    };
    // Every line made again under the current time stamp, whose prefix has another length.
    void remake();
    // The current prefix and message[0, length) as the next line.
    void append(const char* message, size_t length);

    // The lines, then three spare bytes, so that a line is copied in whole words.
    std::string text;
    std::vector<Line> lines;
    size_t prefixLength = 0;  // of every line in `text`
};

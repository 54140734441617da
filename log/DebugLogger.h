// The debug log: level filter, buffered or immediate writing, configuration file, rotation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/FileIO.h"
#include "base/LogFile.h"

class DebugLogger {
public:
    // A block of buffered mode: the file gets an empty line after each block's lines.
    static constexpr uint32_t kBufferSize = 32768;
    // Buffered blocks are gathered and written in pieces of up to this many bytes.
    static constexpr uint32_t kWriteSize = 256 * 1024;
    // LOGFILENAME holds at most this many characters; longer values are cut.
    static const uint32_t kNameMax = 63;
    // The configuration file holds a few settings; a larger one is not read.
    static const long kConfigMax = 8192;
    // Configured rotation counts and sizes (KiB) are clamped to these.
    static const int kRotateCountMax = 99;
    static const int kRotateSizeMaxKb = 1024 * 1024;

    // True for a name the log may take from the configuration file: a plain file name in
    // the working directory (no "/", not "." or "..").
    static bool isPlainFileName(const char* name);

    // The logger; the first call creates it (reads the configuration file unless
    // skipConfig is 1, rotates old logs, opens the log file when the level is not 0).
    static DebugLogger* getInstance(int skipConfig) { return instance != nullptr ? instance : create(skipConfig); }
    // Writes out what is buffered, closes the file and deletes the logger.
    static void release();

    // Process-wide settings; the front end sets them before creating the logger.
    static int getDebugLevel() { return debugLevel; }
    static void setDebugLevel(int level);
    static const char* getLogFileName();
    static void setLogFileName(const char* name);
    static void setConfigFileName(const char* name);
    static int getRotateSize();
    static void setRotateSize(int bytes);
    static int getRotateCount();
    static void setRotateCount(int count);

    // Room for one line of up to `length` bytes and its NUL, straight in the log buffer; null when
    // lines are not gathered (immediate mode, no file). commitLine(n) then takes its first n bytes
    // as addLine(line, n) would.
    char* lineArea(size_t length) {
        if (!gathering || length + 2 > kBufferSize) return nullptr;
        // The line, a block's empty line before it and its line break must fit behind what is gathered.
        if (pending + length + 2 > kWriteSize) writePending();
        return buffer + pending;
    }
    void commitLine(size_t length) {
        buffer[pending + length] = '\n';
        commitEndedLine(length + 1);
    }
    // commitLine for a line whose line break stands behind it already; `length` counts it.
    void commitEndedLine(size_t length) {
        if (used + length >= kBufferSize) startBlock(length);
        pending += static_cast<uint32_t>(length);
        used += static_cast<uint32_t>(length);
    }
    // Room for `length` bytes, straight in the log buffer, for whole lines that the current block
    // holds with a byte to spare (their line breaks and up to three bytes beyond them, `spare`);
    // null otherwise or when lines are not gathered; commitEndedLine then takes the lines' bytes.
    char* blockArea(size_t length, size_t spare) {
        if (!gathering || used + length >= kBufferSize) return nullptr;
        if (pending + length + spare + 1 > kWriteSize) writePending();
        return buffer + pending;
    }
    // commitEndedLine for `count` lines laid out one after another, line breaks included, `ends[i]`
    // where line i ends in `lines`; false when lines are not gathered (nothing taken).
    bool addEndedLines(const char* lines, const uint32_t* ends, size_t count);
    void addLine(const char* line);
    // addLine for a line of known length.
    void addLine(const char* line, size_t length);
    void flush(const char* text);
    void close();
    void clearBuffer();
    void allocBuffer();
    void readConfig(int skipConfig);
    void rotate();
    bool isImmediate() const { return immediate != 0; }
    bool hasFile() const { return file != nullptr; }

    static bool fileExists(const char* path);
    static void stripComment(char* line);
    static void trim(char* text);

    // Writes buffered lines out without allocating; for the end of the process.
    static void flushAtExit();

private:
    static DebugLogger* create(int skipConfig);
    // Ends the current block with its empty line.
    void endBlock();
    // Ends the current block before the line of `length` bytes (its line break included) at the
    // end of what is gathered.
    void startBlock(size_t length);
    // Writes the gathered text to the file.
    void writePending();
    // The log is a regular file of this user with a single link and has reached the rotation size.
    bool rotationDue() const;
    // Ends what a rotation holds: its lock, released or handed to the removal of the generation it
    // dropped.
    void finishRotation();

    explicit DebugLogger(int skipConfig);
    ~DebugLogger();
    DebugLogger(const DebugLogger&) = delete;
    DebugLogger& operator=(const DebugLogger&) = delete;

    // Bytes of the current block.
    uint32_t used;
    uint8_t immediate;
    FileHandle* file;
    // Bytes gathered in the log buffer, whole blocks and the current one.
    uint32_t pending;
    // kWriteSize bytes, allocated with the logger.
    char* buffer;
    // Lines are gathered in the buffer: buffered mode with an open file.
    bool gathering;
    // Held from a rotation's look at the log until the new log is open.
    logfile::RotationLock rotationLock;
    // The rotation moved a generation aside to be removed.
    bool removalPending;

    static int debugLevel;
    static DebugLogger* instance;
};

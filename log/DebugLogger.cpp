// The debug-log writer, its settings and its configuration file.
#include "log/DebugLogger.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/LogFile.h"
#include "base/Memory.h"

namespace {

struct Settings {
    char logFileName[DebugLogger::kNameMax + 1];
    char configFileName[256];
    int rotateSize;
    int rotateCount;
};

Settings settings = {"ravcli.log", "ravcliconf.ini", 3 * 1024 * 1024, 3};

bool exitHookInstalled = false;

void copyName(char* to, size_t size, const char* from) { snprintf(to, size, "%s", from == nullptr ? "" : from); }

bool isRegularFile(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool isAbsent(const char* path) {
    struct stat st;
    return lstat(path, &st) != 0;
}

// atoi without the undefined overflow: the value is clamped to [low, high].
long clampedNumber(const char* text, long low = INT_MIN, long high = INT_MAX) {
    long long v = strtoll(text, nullptr, 10);
    if (v > high) return high;
    if (v < low) return low;
    return static_cast<long>(v);
}

// The generation a rotation drops, moved aside under the rotation's lock and removed by a thread
// of its own, which then releases the lock: removing a large file takes long, and the run need not
// wait for it until its end.
struct Removal {
    char name[DebugLogger::kNameMax + 16];
    int lockFd;
    pthread_t thread;
    bool running;
};

Removal removal = {{0}, -1, pthread_t(), false};

void* removeAside(void*) {
    ::unlink(removal.name);
    ::close(removal.lockFd);
    return nullptr;
}

void waitForRemoval() {
    if (!removal.running) return;
    pthread_join(removal.thread, nullptr);
    removal.running = false;
}

// Removes the file moved aside, then closes lockFd.
void removeInBackground(int lockFd) {
    waitForRemoval();
    removal.lockFd = lockFd;
    removal.running = pthread_create(&removal.thread, nullptr, removeAside, nullptr) == 0;
    if (!removal.running) removeAside(nullptr);
}

void atExitFlush() {
    DebugLogger::flushAtExit();
    waitForRemoval();
}

}  // namespace

int DebugLogger::debugLevel = 4;
DebugLogger* DebugLogger::instance = nullptr;

void DebugLogger::setDebugLevel(int level) { debugLevel = level; }
const char* DebugLogger::getLogFileName() { return settings.logFileName; }
void DebugLogger::setLogFileName(const char* name) {
    copyName(settings.logFileName, sizeof settings.logFileName, name);
}
void DebugLogger::setConfigFileName(const char* name) {
    copyName(settings.configFileName, sizeof settings.configFileName, name);
}
int DebugLogger::getRotateSize() { return settings.rotateSize; }
void DebugLogger::setRotateSize(int bytes) { settings.rotateSize = bytes; }
int DebugLogger::getRotateCount() { return settings.rotateCount; }
void DebugLogger::setRotateCount(int count) { settings.rotateCount = count; }

DebugLogger* DebugLogger::create(int skipConfig) {
    if (instance == nullptr) instance = new DebugLogger(skipConfig);
    return instance;
}

void DebugLogger::release() {
    if (instance == nullptr) return;
    instance->close();
    delete instance;
    instance = nullptr;
    waitForRemoval();
}

DebugLogger::DebugLogger(int skipConfig)
    : used(0), immediate(0), file(nullptr), pending(0), buffer(nullptr), gathering(false), removalPending(false) {
    allocBuffer();
    readConfig(skipConfig);
    // Opened under the rotation's lock: a run that rotates next finds this run's log.
    if (debugLevel != 0) file = logfile::openLog(settings.logFileName);
    finishRotation();
    gathering = immediate == 0 && file != nullptr && buffer != nullptr;
    if (!exitHookInstalled) {
        exitHookInstalled = true;
        registerExitFlush(flushAtExit);
        atexit(atExitFlush);
    }
}

DebugLogger::~DebugLogger() { delete[] buffer; }

void DebugLogger::allocBuffer() {
    // The text is kept by length, so the buffer needs no zero fill.
    if (buffer == nullptr) buffer = new char[kWriteSize];
    used = 0;
    pending = 0;
}

void DebugLogger::clearBuffer() {
    used = 0;
    pending = 0;
}

// Without opening it: a FIFO planted under a rotated log's name must not hold the run.
bool DebugLogger::fileExists(const char* path) {
    struct stat st;
    return path != nullptr && lstat(path, &st) == 0;
}

void DebugLogger::stripComment(char* line) {
    char* hash = strchr(line, '#');
    if (hash != nullptr) *hash = '\0';
}

void DebugLogger::trim(char* text) {
    size_t len = strlen(text);
    while (len > 0 && isspace(static_cast<unsigned char>(text[len - 1]))) text[--len] = '\0';
    size_t start = 0;
    while (start < len && isspace(static_cast<unsigned char>(text[start]))) ++start;
    if (start > 0) memmove(text, text + start, len - start + 1);
}

bool DebugLogger::isPlainFileName(const char* name) {
    if (name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr) return false;
    return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

void DebugLogger::readConfig(int skipConfig) {
    FileIO* io = FileIO::getInstance();
    // A FIFO, a link or a large file planted under the name is never read.
    FileHandle* config = io->openReadRegular(settings.configFileName, kConfigMax);
    if (config == nullptr && skipConfig != 1 && !isAbsent(settings.configFileName))
        fprintf(stderr, "%s is not read: it must be a regular file of at most %ld bytes, not a link\n",
                settings.configFileName, kConfigMax);
    if (config != nullptr) {
        immediate = 1;
        if (skipConfig != 1) {
            char line[255];
            long consumed = 0;
            while (consumed <= kConfigMax && io->gets(line, sizeof line, config) != nullptr) {
                consumed += static_cast<long>(strlen(line));
                stripComment(line);
                if (line[0] == '\0' || line[0] == '\n') continue;
                trim(line);
                // Split as strtok does: runs of "=" separate, a third field is ignored.
                char* key = line;
                while (*key == '=') ++key;
                if (*key == '\0') continue;
                char* end = strchr(key, '=');
                if (end == nullptr) continue;
                *end = '\0';
                char* value = end + 1;
                while (*value == '=') ++value;
                if (*value == '\0') continue;
                char* valueEnd = strchr(value, '=');
                if (valueEnd != nullptr) *valueEnd = '\0';
                trim(key);
                trim(value);
                if (key[0] == '\0' || value[0] == '\0') continue;
                if (strcmp(key, "DEBUGLEVEL") == 0) {
                    debugLevel = static_cast<int>(clampedNumber(value));
                } else if (strcmp(key, "LOGFILENAME") == 0) {
                    // The log stays in the working directory: rotation renames and removes by this name.
                    if (isPlainFileName(value))
                        copyName(settings.logFileName, sizeof settings.logFileName, value);
                    else
                        fprintf(stderr, "LOGFILENAME must be a plain file name in the working directory; using %s\n",
                                settings.logFileName);
                } else if (strcmp(key, "ROTATELOGSIZE") == 0) {
                    // A size of 0 or less rotates at every start, as 0 does.
                    settings.rotateSize = static_cast<int>(clampedNumber(value, 0, kRotateSizeMaxKb) * 1024);
                } else if (strcmp(key, "ROTATELOGCOUNT") == 0) {
                    // Each count costs a rename and a few look-ups at every rotation.
                    settings.rotateCount = static_cast<int>(clampedNumber(value, 0, kRotateCountMax));
                }
            }
        }
        io->close(config);
    }
    rotate();
}

bool DebugLogger::rotationDue() const {
    const char* name = settings.logFileName;
    struct stat st;
    // Only a regular file of this user with a single link is measured, renamed or removed.
    const int why = logfile::look(name, true, &st);
    if (why > 0) return false;  // nothing there to look at
    const bool due = st.st_size >= static_cast<off_t>(settings.rotateSize);
    // Said when a rotation is left undone (the open says it for a run that logs).
    if (due && logfile::isRefusal(why)) logfile::noteLeft(name, why);
    return due && why == 0;
}

void DebugLogger::rotate() {
    // What is gathered belongs to the file before it is renamed.
    writePending();
    if (!rotationDue() || !rotationLock.take(settings.logFileName)) return;
    // Looked at again under the lock: another run may have rotated it meanwhile.
    if (!rotationDue()) {
        rotationLock.release();
        return;
    }
    const char* name = settings.logFileName;
    FileIO* io = FileIO::getInstance();
    char newer[100];
    char older[100];
    // The generation the rotation drops (with a count of 1 or less, the one the log replaces) goes
    // aside first; it is removed once the run has gone on.
    snprintf(newer, sizeof newer, "%s.%d", name, settings.rotateCount >= 2 ? settings.rotateCount : 1);
    if (isRegularFile(newer)) {
        snprintf(removal.name, sizeof removal.name, "%s.removing", name);
        removalPending =
            (isAbsent(removal.name) || isRegularFile(removal.name)) && io->rename(newer, removal.name) == 0;
        if (!removalPending && settings.rotateCount >= 2) io->remove(newer);
    }
    for (int n = settings.rotateCount; n >= 2; --n) {
        snprintf(newer, sizeof newer, "%s.%d", name, n);
        snprintf(older, sizeof older, "%s.%d", name, n - 1);
        if (isRegularFile(older) && (isAbsent(newer) || isRegularFile(newer))) io->rename(older, newer);
    }
    snprintf(newer, sizeof newer, "%s.1", name);
    if (isAbsent(newer) || isRegularFile(newer)) io->rename(name, newer);
}

void DebugLogger::finishRotation() {
    if (removalPending)
        removeInBackground(rotationLock.handOver());
    else
        rotationLock.release();
    removalPending = false;
}

void DebugLogger::addLine(const char* line) { addLine(line, line == nullptr ? 0 : strlen(line)); }

void DebugLogger::addLine(const char* line, size_t length) {
    if (line == nullptr) return;
    if (immediate != 0) {
        if (debugLevel == 0 || file == nullptr) return;
        FileIO* io = FileIO::getInstance();
        io->write(line, 1, length, file);
        io->write("\n", 1, 1, file);
        io->flush(file);
        return;
    }
    if (file == nullptr || buffer == nullptr) return;
    if (length + 2 > kBufferSize) length = kBufferSize - 2;
    // A block holds its lines with at least one byte to spare.
    if (used + length + 1 >= kBufferSize) endBlock();
    if (pending + length + 1 > kWriteSize) writePending();
    memcpy(buffer + pending, line, length);
    pending += static_cast<uint32_t>(length);
    buffer[pending++] = '\n';
    used += static_cast<uint32_t>(length + 1);
}

bool DebugLogger::addEndedLines(const char* lines, const uint32_t* ends, size_t count) {
    if (!gathering) return false;
    uint32_t begin = 0;  // the first byte of `lines` not taken yet
    size_t i = 0;
    while (i < count) {
        // The lines that go in as they are: each ends within the write size (its line break and
        // one byte to spare) and within the block.
        int64_t writeRoom = static_cast<int64_t>(kWriteSize) - 1 - pending;
        int64_t blockRoom = static_cast<int64_t>(kBufferSize) - 1 - used;
        int64_t room = writeRoom < blockRoom ? writeRoom : blockRoom;
        size_t next = i;
        if (room > 0) {
            uint64_t limit = begin + static_cast<uint64_t>(room);
            next = static_cast<size_t>(std::upper_bound(ends + i, ends + count, limit) - ends);
        }
        if (next != i) {
            uint32_t bytes = ends[next - 1] - begin;
            memcpy(buffer + pending, lines + begin, bytes);
            pending += bytes;
            used += bytes;
            begin = ends[next - 1];
            i = next;
            if (i == count) break;
        }
        // The next line writes the gathered text out or starts a block first.
        uint32_t length = ends[i] - begin;
        if (pending + length + 1 > kWriteSize) writePending();
        if (used + length >= kBufferSize) {
            buffer[pending++] = '\n';
            used = 0;
        }
        memcpy(buffer + pending, lines + begin, length);
        pending += length;
        used += length;
        begin = ends[i++];
    }
    return true;
}

void DebugLogger::startBlock(size_t length) {
    // The block ends before this line: its empty line goes first.
    memmove(buffer + pending + 1, buffer + pending, length);
    buffer[pending++] = '\n';
    used = 0;
}

void DebugLogger::endBlock() {
    if (buffer == nullptr) return;
    if (pending + 1 > kWriteSize) writePending();
    buffer[pending++] = '\n';
    used = 0;
}

void DebugLogger::writePending() {
    if (pending == 0 || buffer == nullptr) return;
    if (file != nullptr) {
        FileIO* io = FileIO::getInstance();
        io->write(buffer, 1, pending, file);
        io->flush(file);
    }
    pending = 0;
}

void DebugLogger::flush(const char* text) {
    if (debugLevel == 0 || file == nullptr) return;
    if (immediate != 0) {
        addLine(text == nullptr ? "" : text);
        return;
    }
    endBlock();
    writePending();
}

void DebugLogger::close() {
    if (immediate == 0) flush("");
    gathering = false;
    if (file != nullptr) {
        FileIO::getInstance()->close(file);
        file = nullptr;
    }
}

void DebugLogger::flushAtExit() {
    if (instance == nullptr || instance->immediate != 0) return;
    if (instance->used != 0) instance->endBlock();
    instance->writePending();
}

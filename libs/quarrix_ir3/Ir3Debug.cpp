// The debug log: INI settings, message and hex-dump entries, size rotation.
#include "libs/quarrix_ir3/Ir3Debug.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "base/FileIO.h"
#include "base/LogFile.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "qxcore/QxIni.h"
#include "qxcore/QxRotate.h"

namespace qxir3 {

// Reads the logging settings from an INI file and writes time-stamped text and hex entries to one
// log file. gQXDebugIR is the state shared by it all: the level decides whether an entry is
// wanted, mutexReady whether it can be written, and logPath where it goes. DebugInit applies the
// INI settings first and creates the mutex second; until that has succeeded, entries are dropped
// and reported as success. Both entry writers pass their output as a callback to writeEntry, which
// holds the mutex while the kept-open file is in use. DebugCleanUp closes that file and turns
// writing off again.
CQXDebug gQXDebugIR = {PTHREAD_MUTEX_INITIALIZER, false, 0, 1, {0}, {0}};
uint8_t gMaxManPage = 11;

namespace {

const uint32_t kIniLine = 100;  // 99 characters and the terminator
const long kIniMaxSize = 65536;

// "%.19s.%hu %s ": the ctime text cut after the time, the milliseconds, the year.
std::string timeStamp() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t seconds = ts.tv_sec;
    char text[32];
    if (ctime_r(&seconds, text) == nullptr) return std::string();
    char stamp[64];
    // For "Thu Jan  1 00:00:00 1970\n", the first 19 characters end after the seconds and text +
    // 20 starts at the year. The newline ctime_r adds comes along with the year, so what follows
    // the stamp starts on a new line. 123456789 ns gives 123.
    std::snprintf(stamp, sizeof(stamp), "%.19s.%hu %s ", text, static_cast<unsigned short>(ts.tv_nsec / 1000000),
                  text + 20);
    return stamp;
}

// The log, kept open between entries.
qxcore::KeptLog keptLog;

// Writes one entry under the log mutex; the lock or unlock status.
template <typename Body>
uint32_t writeEntry(Body body) {
    if (!gQXDebugIR.mutexReady) return QX_SUCCESS;
    uint32_t rval = QXAcquireMutex(&gQXDebugIR.mutex);
    if (rval != QX_SUCCESS) return rval;
    FileHandle* f = keptLog.begin(gQXDebugIR.logPath, kLogRotateSize, 8, nullptr);
    // When the log cannot be opened the entry is dropped, and the caller still gets the unlock
    // status, not an error.
    if (f != nullptr) {
        body(f, timeStamp());
        keptLog.end();
    }
    return QXReleaseMutex(&gQXDebugIR.mutex);
}

bool fileReadable(const char* path) { return access(path, R_OK) == 0; }

// The INI text of the first file found: the working directory's, the environment's, /var/log's;
// *trusted tells whether the file is owned by root or the effective user and writable by no one else.
bool readIniText(std::unique_ptr<char[]>* text, bool* trusted) {
    QXDebugLog("ReadIniFile : Looking for envirnoment variable QUARRIX_INI_FILE_PATH\n");
    char envPath[kLogPathSize] = {0};
    const char* env = std::getenv(kIniEnvironment);
    if (env != nullptr) {
        int n = std::snprintf(envPath, sizeof(envPath), "%s/%s", env, kIniFileName);
        // A path that did not fit is emptied, so the environment candidate is skipped instead of a
        // cut-off name being opened.
        if (n < 0 || static_cast<uint32_t>(n) >= sizeof(envPath)) envPath[0] = '\0';
        QXDebugLog("ReadIniFile : envirnoment path = %s\n", env);
        QXDebugLog("ReadIniFile : ini file path = %s\n", envPath);
    }
    char fallback[kLogPathSize];
    std::snprintf(fallback, sizeof(fallback), "%s/%s", kIniFallbackDir, kIniFileName);
    const char* candidates[] = {kIniFileName, envPath[0] != '\0' ? envPath : nullptr, fallback};
    for (const char* path : candidates) {
        if (path == nullptr || !fileReadable(path)) continue;
        text->reset(new char[kIniMaxSize + 1]());
        // A candidate that passes the access check but cannot be read as a regular file does not
        // end the search; the next one is tried with a fresh buffer.
        if (qxcore::ReadRegularFile(path, text->get(), kIniMaxSize + 1, trusted) >= 0) return true;
    }
    QXDebugLog("ReadIniFile : couldn't find quarrixconf.ini file from current/env dir\n");
    return false;
}

// The INI file named a log folder that was not taken; said once the log can be written.
bool iniDirRefused = false;

// Keeps the low eight bits: "300" gives 44, and text that does not start with a number gives 0.
uint8_t lowByte(const char* value) { return static_cast<uint8_t>(std::strtoul(value, nullptr, 10)); }

// Applies the settings in file order, so a repeated key takes its last accepted value. Unknown
// keys are ignored.
void applyIniLines(const char* text, bool trusted, bool* dirGiven, bool* dirRefused) {
    size_t size = std::strlen(text), at = 0;
    char line[kIniLine];
    while (qxcore::NextIniLine(text, size, &at, line, sizeof(line))) {
        char key[kIniLine], value[kIniLine];
        qxcore::IniLine kind = qxcore::ParseIniLine(line, key, sizeof(key), value, sizeof(value));
        if (kind == qxcore::kIniEnd) return;
        if (kind != qxcore::kIniSetting) continue;
        if (std::strcmp(key, "DEBUGLEVEL") == 0) {
            uint8_t level = lowByte(value);
            gQXDebugIR.level = level <= 2 ? level : 0;
        } else if (std::strcmp(key, "OVERWRITE") == 0) {
            // Values other than "0" and "1" leave the flag as it was.
            if (std::strcmp(value, "1") == 0) gQXDebugIR.append = 0;
            if (std::strcmp(value, "0") == 0) gQXDebugIR.append = 1;
        } else if (std::strcmp(key, "DEBUGDIR") == 0) {
            // A file another user could have written chooses no folder to write in.
            if (!trusted) {
                *dirRefused = true;
                // dirGiven stays false here, so ReadIniFile falls back to the working directory if
                // logging is on.
                continue;
            }
            std::snprintf(gQXDebugIR.debugDir, sizeof(gQXDebugIR.debugDir), "%s", value);
            *dirGiven = true;
        } else if (std::strcmp(key, "SCSI_COMMAND_RETRY_COUNT") == 0) {
            gQXSystemIR.scsiCommandRetryCount = lowByte(value);
        } else if (std::strcmp(key, "LIBPATH") == 0) {
            std::snprintf(gQXSystemIR.libPath, sizeof(gQXSystemIR.libPath), "%s", value);
        } else if (std::strcmp(key, "MAXMANPAGECOUNT") == 0) {
            uint8_t count = lowByte(value);
            // The limit applies after the cut to one byte: 200 becomes 64, while 300 has already
            // become 44 and stays 44.
            gMaxManPage = count > 64 ? 64 : count;
        }
    }
}

}  // namespace

// Level, append and simulation go back to their defaults before the search, so without an INI file
// logging is off. The other settings keep their earlier values unless the file names them.
void ReadIniFile() {
    iniDirRefused = false;
    gQXDebugIR.level = 0;
    gQXDebugIR.append = 1;
    gQXSystemIR.simulation = 0;
    std::unique_ptr<char[]> text;
    bool trusted = false;
    if (!readIniText(&text, &trusted)) return;
    bool dirGiven = false, dirRefused = false;
    applyIniLines(text.get(), trusted, &dirGiven, &dirRefused);
    if (gQXDebugIR.level != 0 && !dirGiven) {
        if (getcwd(gQXDebugIR.debugDir, sizeof(gQXDebugIR.debugDir)) == nullptr) gQXDebugIR.debugDir[0] = '\0';
    }
    char dir[kLogPathSize];
    // SetDebugDir writes to debugDir itself, so it is handed a copy.
    std::snprintf(dir, sizeof(dir), "%s", gQXDebugIR.debugDir);
    if (SetDebugDir(dir) != QX_SUCCESS) {
        // logPath was not updated, so logging is switched off rather than continued under the
        // previous path.
        gQXDebugIR.level = 0;
        return;
    }
    // The old log is emptied in place; a link or FIFO planted under its name is left alone.
    if (gQXDebugIR.level != 0 && gQXDebugIR.append == 0) qxcore::TruncateLog(gQXDebugIR.logPath);
    iniDirRefused = dirRefused;
}

uint32_t DebugInit() {
    ReadIniFile();
    if (gQXDebugIR.mutexReady) return QX_SUCCESS;
    uint32_t rval = QXInitMutex(&gQXDebugIR.mutex);
    if (rval == QX_SUCCESS) gQXDebugIR.mutexReady = true;
    // Reported only now because writeEntry drops entries until mutexReady is set.
    if (iniDirRefused)
        QXDebugLog("ReadIniFile : DEBUGDIR not used: the INI file is owned by another user or writable by others\n");
    return rval;
}

void DebugCleanUp() {
    if (!gQXDebugIR.mutexReady) return;
    // A failed lock does not stop the teardown; only the unlock is left out, as the mutex is not
    // held.
    const bool locked = QXAcquireMutex(&gQXDebugIR.mutex) == QX_SUCCESS;
    keptLog.close();
    gQXDebugIR.mutexReady = false;
    if (locked) QXReleaseMutex(&gQXDebugIR.mutex);
    QXDestroyMutex(&gQXDebugIR.mutex);
}

uint32_t SetDebugLevel(uint8_t level) {
    if (level > 2) return QX_ERR_INVALID_PARAMETER;
    gQXDebugIR.level = level;
    return QX_SUCCESS;
}

uint32_t SetOverwrite(uint8_t overwrite) {
    if (overwrite > 1) return QX_ERR_INVALID_PARAMETER;
    // The stored flag is the inverse of the argument: overwrite 1 stores append 0.
    gQXDebugIR.append = overwrite == 0 ? 1 : 0;
    return QX_SUCCESS;
}

uint32_t SetDebugDir(const char* dir) {
    if (dir == nullptr || access(dir, F_OK) != 0) return QX_ERR_INVALID_PARAMETER;
    size_t n = std::strlen(dir);
    const char* slash = n > 0 && dir[n - 1] == '/' ? "" : "/";
    char path[kLogPathSize];
    // Built in a local buffer and checked before either field changes, which keeps debugDir and
    // logPath matching. "/tmp" and "/tmp/" both give "/tmp/quarrixdebugir-3.txt".
    int written = std::snprintf(path, sizeof(path), "%s%s%s", dir, slash, kLogFileName);
    if (n >= kLogPathSize || written < 0 || static_cast<uint32_t>(written) >= sizeof(path))
        return QX_ERR_INVALID_PARAMETER;
    std::memmove(gQXDebugIR.debugDir, dir, n + 1);
    std::memcpy(gQXDebugIR.logPath, path, static_cast<size_t>(written) + 1);
    return QX_SUCCESS;
}

uint32_t QXDebugLog(const char* format, ...) {
    if (gQXDebugIR.level == 0) return QX_SUCCESS;
    char message[1024];
    va_list args;
    va_start(args, format);
    // Formatted before the mutex is taken, which keeps the locked part short.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    return writeEntry([&](FileHandle* f, const std::string& stamp) {
        // The message is passed as an argument, not as the format, so percent signs in it are
        // written as they are.
        FileIO::getInstance()->printf(f, "%s:%s\n", stamp.c_str(), message);
    });
}

// The caller must supply at least length readable bytes. A length of 0 writes the heading without
// any rows.
uint32_t QXDebugDump(const char* name, const void* data, uint32_t length) {
    if (gQXDebugIR.level < 2 || data == nullptr) return QX_SUCCESS;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return writeEntry([&](FileHandle* f, const std::string& stamp) {
        FileIO* io = FileIO::getInstance();
        io->printf(f, "\n%s: Name: %s; Length: %u\n", stamp.c_str(), name, length);
        for (uint32_t i = 0; i < length; ++i) {
            // Starts a row every 16 bytes: 20 bytes give one row of 16 and one of 4.
            if (i % 16 == 0) io->printf(f, "\n");
            io->printf(f, "%.2X ", bytes[i]);
        }
        io->printf(f, "\n\n");
    });
}

}  // namespace qxir3

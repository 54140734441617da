// The library's debug log: category filter, line and dump formats, rotation, INI settings.
#include "libs/quarrix_it/ItLog.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/FileIO.h"
#include "base/LogFile.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxIni.h"
#include "qxcore/QxRotate.h"

namespace qxit {

QX_DEBUG_S gQXDebugIT;
uint8_t gMaxManPage = 11;

namespace {

const uint32_t kDefaultVendorId = 0x1000;
const long kRotateDefaultBig = 104857600;
const long kRotateDefaultSmall = 500;
const uint32_t kMaxIniBytes = 64 * 1024;

bool textWanted(uint8_t category) {
    const QX_DEBUG_S& d = gQXDebugIT;
    if (d.disableLog != 0) return false;
    if (d.level == 0) return category != kLogTrace && category != kLogInfo && category != kLogData;
    if (d.level == 1) return category == kLogTrace;
    return (d.level2Mask & category) == 0;
}

bool dumpWanted(uint8_t category) {
    const QX_DEBUG_S& d = gQXDebugIT;
    if (d.disableLog == 1 || d.level < 2) return false;
    return (d.level2Mask & category) == 0;
}

void timeStamp(char* out, size_t size) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm local;
    localtime_r(&ts.tv_sec, &local);
    char head[32], year[8];
    strftime(head, sizeof(head), "%a %b %e %H:%M:%S", &local);
    strftime(year, sizeof(year), "%Y", &local);
    std::snprintf(out, size, "%.19s.%03hu %s ", head, static_cast<unsigned short>(ts.tv_nsec / 1000000), year);
}

class LogLock {
public:
    LogLock() {
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &oldState);
        pthread_mutex_lock(&gQXDebugIT.mutex);
    }
    ~LogLock() {
        pthread_mutex_unlock(&gQXDebugIT.mutex);
        int ignored;
        pthread_setcancelstate(oldState, &ignored);
    }

private:
    int oldState = 0;
};

void rotationTrouble(const char* what, const char* name, int error) {
    QXLog(kLogError, "%s: Error %s %s, status: 0x%x", "RotateLog", what, name, static_cast<unsigned>(error));
}

// The log, kept open between lines.
qxcore::KeptLog keptLog;

// The log ready for a line, rotated first when it has grown past its threshold.
FileHandle* openLog() {
    // In 64 bits: a size of 2 GiB or more in KiB would wrap a 32-bit long and rotate every line.
    const long long threshold = gQXDebugIT.rotateLogSize != 0
                                    ? static_cast<long long>(gQXDebugIT.rotateLogSize) * 1024
                                    : (gQXDebugIT.level >= 1 ? kRotateDefaultBig : kRotateDefaultSmall);
    return keptLog.begin(gQXDebugIT.logPath, threshold, gQXDebugIT.level >= 1 ? 8 : 1, rotationTrouble);
}

}  // namespace

void QXLog(uint8_t category, const char* format, ...) {
    if (!gQXDebugIT.mutexReady || !textWanted(category)) return;
    char message[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof(message), format, ap);
    va_end(ap);
    LogLock lock;
    FileHandle* f = openLog();
    if (f == nullptr) return;
    char stamp[128];
    timeStamp(stamp, sizeof(stamp));
    FileIO* io = FileIO::getInstance();
    io->printf(f, "%30s: %lu: %s\n", stamp, static_cast<unsigned long>(pthread_self()), message);
    keptLog.end();
}

void QXHexDump(uint8_t category, const char* title, const void* data, uint32_t length) {
    if (!gQXDebugIT.mutexReady || !dumpWanted(category) || data == nullptr) return;
    LogLock lock;
    FileHandle* f = openLog();
    if (f == nullptr) return;
    FileIO* io = FileIO::getInstance();
    char stamp[128];
    timeStamp(stamp, sizeof(stamp));
    io->printf(f, "\n%30s: %lu: %s: Length: %d\n", stamp, static_cast<unsigned long>(pthread_self()), title,
               static_cast<int>(length));
    const uint8_t* b = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < length; ++i) {
        if (i % 16 == 0) io->printf(f, "\n%.4X : ", i);
        io->printf(f, "%.2X ", b[i]);
    }
    io->printf(f, "\n\n");
    keptLog.end();
}

bool DebugInit() {
    if (gQXDebugIT.mutexReady) pthread_mutex_destroy(&gQXDebugIT.mutex);
    keptLog.close();
    std::memset(&gQXDebugIT, 0, sizeof(gQXDebugIT));
    QX_DEBUG_S& d = gQXDebugIT;
    d.append = 1;
    d.fwDownloadTimeout = 10;
    d.fwDownloadSize = 512;
    d.eidListCallbackInterval = 30;
    d.i2cRetryCount = 5;
    d.scsiCommandRetryCount = 20;
    d.i2cDelayBtwnPacket = 25;
    d.i2cDelayForConfig = 25;
    d.i2cDelayForDrive = 250;
    d.i2cFwEventsPollInterval = 10;
    d.i2cBmcAddress = 6;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int rc = pthread_mutex_init(&d.mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    d.mutexReady = rc == 0;
    return d.mutexReady;
}

void DebugCleanUp() {
    if (!gQXDebugIT.mutexReady) return;
    {
        LogLock lock;
        keptLog.close();
        gQXDebugIT.mutexReady = false;
    }
    pthread_mutex_destroy(&gQXDebugIT.mutex);
}

uint32_t SetDebugLevel(uint8_t level) {
    if (level > 2) return QX_ERR_INVALID_PARAMETER;
    gQXDebugIT.level = level;
    return QX_SUCCESS;
}

uint32_t SetOverwrite(uint8_t overwrite) {
    if (overwrite > 1) return QX_ERR_INVALID_PARAMETER;
    gQXDebugIT.append = overwrite == 1 ? 0 : 1;
    return QX_SUCCESS;
}

uint32_t SetDebugDir(const char* dir) {
    if (dir == nullptr) return QX_ERR_INVALID_PARAMETER;
    size_t n = strnlen(dir, sizeof(gQXDebugIT.debugDir));
    if (n >= sizeof(gQXDebugIT.debugDir)) return QX_ERR_INVALID_PARAMETER;
    if (n > 0 && access(dir, F_OK) != 0) return QX_ERR_INVALID_PARAMETER;
    bool slash = n > 0 && dir[n - 1] == '/';
    // The directory, the separator and the file name must fit the path field together.
    if (n + (slash ? 0 : 1) + sizeof(kLogFileName) > sizeof(gQXDebugIT.logPath)) return QX_ERR_INVALID_PARAMETER;
    std::memcpy(gQXDebugIT.debugDir, dir, n);
    gQXDebugIT.debugDir[n] = '\0';
    if (n == 0)
        std::snprintf(gQXDebugIT.logPath, sizeof(gQXDebugIT.logPath), "%s", kLogFileName);
    else
        std::snprintf(gQXDebugIT.logPath, sizeof(gQXDebugIT.logPath), "%s%s%s", dir, slash ? "" : "/", kLogFileName);
    return QX_SUCCESS;
}

void SetDisableLog(uint8_t value) { gQXDebugIT.disableLog = value; }

int RotateLog(const char* path, uint32_t count) { return qxcore::RotateLog(path, count, rotationTrouble); }

long readRegularFile(const char* path, char* buffer, uint32_t size, bool* trusted) {
    return qxcore::ReadRegularFile(path, buffer, size, trusted);
}

namespace {

// How a key's value is read.
enum IniKind { kIgnored, kBase0U8, kBase0U32, kText, kBase10U8, kBase10U16, kBase10S32, kSpecial };

struct IniKey {
    const char* name;
    IniKind kind;
    void* target;
    size_t size;  // text capacity
};

bool parseNumber(const char* text, int base, unsigned long* out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text, &end, base);
    if (end == text) return false;
    *out = v;
    return !(errno == ERANGE || v == ULONG_MAX || (text[0] == '-' && v != 0));
}

void storeParam16(size_t at, uint16_t v) { wr16(gQXSystemIT.params, at, v); }

void applySpecial(const char* key, const char* value) {
    unsigned long v = 0;
    if (std::strcmp(key, "DEBUGLEVEL") == 0) {
        if (value != nullptr && parseNumber(value, 0, &v)) gQXDebugIT.level = (v & 0xFF) > 2 ? 0 : v & 0xFF;
    } else if (std::strcmp(key, "OVERWRITE") == 0) {
        if (value != nullptr && parseNumber(value, 0, &v)) gQXDebugIT.append = (v & 0xFF) == 1 ? 0 : 1;
    } else if (std::strcmp(key, "MAXDRVRBUFSIZE") == 0) {
        if (value != nullptr) storeParam16(kParamMaxDrvrBufSize, parseNumber(value, 0, &v) ? v & 0xFFFF : 0);
    } else if (std::strcmp(key, "VENDORID") == 0) {
        if (value == nullptr) return;
        if (!parseNumber(value, 0, &v)) {
            QXLOG_AS("CQXDebug_ReadIniFile", kLogError, "Invalid VendorID: %s", value);
            v = kDefaultVendorId;
        }
        storeParam16(kParamVendorId, static_cast<uint16_t>(v));
    } else if (std::strcmp(key, "DEVICEIDS") == 0) {
        if (value == nullptr) return;
        uint32_t count = 0;
        char copy[100];
        std::snprintf(copy, sizeof(copy), "%s", value);
        char* save = nullptr;
        for (char* word = strtok_r(copy, " \t\r\n", &save); word != nullptr && count < 10;
             word = strtok_r(nullptr, " \t\r\n", &save)) {
            if (!parseNumber(word, 0, &v)) {
                QXLOG_AS("CQXDebug_ReadIniFile", kLogError, "Invalid DeviceID: %s", word);
                break;
            }
            storeParam16(kParamDeviceIds + 2 * count, static_cast<uint16_t>(v));
            ++count;
        }
        wr32(gQXSystemIT.params, kParamDeviceIdCount, count);
    } else if (std::strcmp(key, "ENCLOSUREPOLLING") == 0) {
        if (value == nullptr) {
            v = 300;
        } else if (!parseNumber(value, 0, &v)) {
            QXLOG_AS("CQXDebug_ReadIniFile", kLogError, "Invalid ENCLOSUREPOLLING: %s", value);
            v = 300;
        } else if (v >= 1 && v <= 9) {
            v = 10;
        }
        storeParam16(kParamEnclosurePolling, static_cast<uint16_t>(v));
    } else if (std::strcmp(key, "UPLOADSIZE") == 0) {
        if (value != nullptr && !parseNumber(value, 0, &v)) {
            QXLOG_AS("CQXDebug_ReadIniFile", kLogError, "Invalid UPLOADSIZE: %s", value);
            v = 0;
        }
        storeParam16(kParamUploadSize, value == nullptr ? 0 : static_cast<uint16_t>(v));
    } else if (std::strcmp(key, "MAXMANPAGECOUNT") == 0) {
        if (value != nullptr && parseNumber(value, 10, &v)) gMaxManPage = v > 64 ? 64 : static_cast<uint8_t>(v);
    } else if (std::strcmp(key, "DEBUGDIR") == 0) {
        // Applied after the last line.
    }
}

}  // namespace

void CQXDebug_ReadIniFile() {
    QX_DEBUG_S& d = gQXDebugIT;
    d.level = 0;
    d.append = 1;
    const IniKey keys[] = {
        {"DEBUGLEVEL", kSpecial, nullptr, 0},
        {"DEBUGLEVEL2MASK", kBase0U32, &d.level2Mask, 0},
        {"SCSICOMMANDFILTER", kBase0U32, &d.scsiCommandFilter, 0},
        {"OVERWRITE", kSpecial, nullptr, 0},
        {"SIMULATION", kIgnored, nullptr, 0},
        {"DEBUGDIR", kSpecial, nullptr, 0},
        {"LIBPATH", kText, gQXSystemIT.libPath, sizeof(gQXSystemIT.libPath)},
        {"MAXDRVRBUFSIZE", kSpecial, nullptr, 0},
        {"VENDORID", kSpecial, nullptr, 0},
        {"DEVICEIDS", kSpecial, nullptr, 0},
        {"ENCLOSUREPOLLING", kSpecial, nullptr, 0},
        {"UPLOADSIZE", kSpecial, nullptr, 0},
        {"I2CMAXWRITESIZE", kBase10U16, &d.i2cMaxWriteSize, 0},
        {"I2CMAXREADSIZE", kBase10U16, &d.i2cMaxReadSize, 0},
        {"I2CMAXREADWRITESIZE", kBase10U16, &d.i2cMaxReadWriteSize, 0},
        {"I2C_DRIVER_NAME", kText, d.i2cDriverName, sizeof(d.i2cDriverName)},
        {"I2CBMCI2CADDRESS", kBase10U16, &d.i2cBmcAddress, 0},
        {"I2C_RETRY_COUNT", kBase10U16, &d.i2cRetryCount, 0},
        {"SCSI_COMMAND_RETRY_COUNT", kBase10U8, &d.scsiCommandRetryCount, 0},
        {"ROTATELOGSIZE", kBase10S32, &d.rotateLogSize, 0},
        {"I2C_DELAY_BTWN_PACKET", kBase10U16, &d.i2cDelayBtwnPacket, 0},
        {"I2C_DELAY_FOR_CONFIG", kBase10U16, &d.i2cDelayForConfig, 0},
        {"I2C_DELAY_FOR_DRIVE", kBase10U16, &d.i2cDelayForDrive, 0},
        {"I2C_FW_EVENTS_POLL_INTERVAL", kBase10U16, &d.i2cFwEventsPollInterval, 0},
        {"FWDOWNLOADSIZE", kBase10U16, &d.fwDownloadSize, 0},
        {"FWDOWNLOADTIMEOUT", kBase10U8, &d.fwDownloadTimeout, 0},
        {"MAXMANPAGECOUNT", kSpecial, nullptr, 0},
        {"DISABLELOG", kBase10U8, &d.disableLog, 0},
        {"EIDLISTCALLBACKINTERVAL", kBase10S32, &d.eidListCallbackInterval, 0},
    };
    static_assert(sizeof(keys) / sizeof(keys[0]) == 29, "29 INI keys");

    static char text[kMaxIniBytes];
    bool trusted = false;
    char fallback[256];
    std::snprintf(fallback, sizeof(fallback), "%s/%s", kIniFallbackDir, kIniFileName);
    const char* iniPath = kIniFileName;
    long size = readRegularFile(iniPath, text, sizeof(text), &trusted);
    if (size < 0) {
        iniPath = fallback;
        size = readRegularFile(iniPath, text, sizeof(text), &trusted);
    }
    if (size < 0) {
        SetDebugDir(kIniFallbackDir);
        return;
    }
    bool dirGiven = false, dirRefused = false;
    char dirValue[1024] = {0};
    size_t at = 0;
    while (at < static_cast<size_t>(size)) {
        // Lines are read in pieces of at most 99 characters.
        char line[100];
        qxcore::NextIniLine(text, static_cast<size_t>(size), &at, line, sizeof(line));
        size_t n = std::strlen(line);
        if (line[0] == '#') continue;
        char* eq = std::strchr(line, '=');
        if (eq == nullptr) continue;
        if (std::strspn(line, "=\r\n") == n) break;
        *eq = '\0';
        // The whole rest of the line, for the keys that take several values.
        char rest[100];
        std::snprintf(rest, sizeof(rest), "%s", eq + 1);
        char* save = nullptr;
        char* value = strtok_r(eq + 1, " \r\n", &save);
        for (const IniKey& k : keys) {
            if (std::strcmp(line, k.name) != 0) continue;
            unsigned long v = 0;
            switch (k.kind) {
                case kIgnored:
                    break;
                case kBase0U8:
                    if (value != nullptr && parseNumber(value, 0, &v)) *static_cast<uint8_t*>(k.target) = v & 0xFF;
                    break;
                case kBase0U32:
                    if (value != nullptr && parseNumber(value, 0, &v)) *static_cast<uint32_t*>(k.target) = v;
                    break;
                case kText:
                    if (value != nullptr) std::snprintf(static_cast<char*>(k.target), k.size, "%s", value);
                    break;
                case kBase10U8:
                    if (value != nullptr && parseNumber(value, 10, &v)) *static_cast<uint8_t*>(k.target) = v & 0xFF;
                    break;
                case kBase10U16:
                    if (value != nullptr && parseNumber(value, 10, &v)) *static_cast<uint16_t*>(k.target) = v & 0xFFFF;
                    break;
                case kBase10S32:
                    if (value != nullptr) *static_cast<int32_t*>(k.target) = std::atoi(value);
                    break;
                case kSpecial:
                    if (std::strcmp(k.name, "DEBUGDIR") == 0) {
                        // A file another user could have written chooses no folder to write in.
                        if (value != nullptr && !trusted) {
                            dirRefused = true;
                        } else if (value != nullptr) {
                            dirGiven = true;
                            std::snprintf(dirValue, sizeof(dirValue), "%s", value);
                        }
                    } else {
                        applySpecial(k.name, std::strcmp(k.name, "DEVICEIDS") == 0 && value != nullptr ? rest : value);
                    }
                    break;
            }
            break;
        }
    }
    if (d.level != 0 && !dirGiven) {
        char cwd[1024];
        if (getcwd(cwd, sizeof(cwd)) != nullptr)
            std::snprintf(dirValue, sizeof(dirValue), "%s", cwd);
        else
            QXLOG(kLogInfo, "getcwd failed errno 0x%x", static_cast<unsigned>(errno));
    }
    if (SetDebugDir(dirValue) != QX_SUCCESS) {
        d.level = 0;
        return;
    }
    // The old log is emptied in place; a link or FIFO planted under its name is left alone.
    if (d.level != 0 && d.append == 0) qxcore::TruncateLog(d.logPath);
    if (dirRefused) QXLOG(kLogWarn, "DEBUGDIR not used: %s is owned by another user or writable by others", iniPath);
}

}  // namespace qxit

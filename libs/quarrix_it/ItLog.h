// The library's own debug log and its INI settings.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace qxit {

// Categories.
enum : uint8_t { kLogTrace = 1, kLogInfo = 2, kLogWarn = 4, kLogError = 8, kLogData = 16 };

struct QX_DEBUG_S {
    pthread_mutex_t mutex;
    bool mutexReady;
    uint8_t level;
    uint8_t append;
    uint8_t fwDownloadTimeout;
    uint16_t fwDownloadSize;
    uint32_t level2Mask;
    uint8_t disableLog;
    uint32_t scsiCommandFilter;
    int32_t rotateLogSize;
    int32_t eidListCallbackInterval;
    char debugDir[1024];
    char logPath[1024];
    uint16_t i2cMaxWriteSize, i2cMaxReadSize, i2cMaxReadWriteSize, i2cRetryCount;
    uint8_t scsiCommandRetryCount;
    uint16_t i2cDelayBtwnPacket, i2cDelayForConfig, i2cDelayForDrive, i2cFwEventsPollInterval, i2cBmcAddress;
    char i2cDriverName[1024];
};

extern QX_DEBUG_S gQXDebugIT;
extern uint8_t gMaxManPage;

const char kIniFileName[] = "quarrixconfit.ini";
const char kLogFileName[] = "quarrixdebugit.txt";
const char kIniFallbackDir[] = "/var/log";

// One line: filtered by category, formatted, appended to the log file.
__attribute__((format(printf, 2, 3))) void QXLog(uint8_t category, const char* format, ...);
void QXHexDump(uint8_t category, const char* title, const void* data, uint32_t length);

// Reset and defaults (creates the log mutex); false when the mutex cannot be made.
bool DebugInit();
void DebugCleanUp();
// Reads the INI file: the working directory's, else the fallback folder's.
void CQXDebug_ReadIniFile();

// Setters of the parameter command; QX_ERR_INVALID_PARAMETER for a refused value.
uint32_t SetDebugLevel(uint8_t level);
uint32_t SetOverwrite(uint8_t overwrite);
uint32_t SetDebugDir(const char* dir);
void SetDisableLog(uint8_t value);

// 0 done, 1 bad arguments, 2 the final rename failed.
int RotateLog(const char* path, uint32_t count);

// Reads at most size - 1 bytes of a regular file, opened without following a link and without
// blocking; -1 when it is no such file or larger. *trusted: see qxcore::ReadRegularFile.
long readRegularFile(const char* path, char* buffer, uint32_t size, bool* trusted = nullptr);

}  // namespace qxit

#define QXLOG(category, format, ...) ::qxit::QXLog(category, "%s: " format, __func__, ##__VA_ARGS__)
// A line written by a helper on behalf of an operation: it carries the operation's name, which is
// what the log is searched by.
#define QXLOG_AS(name, category, format, ...) ::qxit::QXLog(category, "%s: " format, name, ##__VA_ARGS__)

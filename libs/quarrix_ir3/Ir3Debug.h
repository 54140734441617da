// The IR3 library's debug log "quarrixdebugir-3.txt" and its INI file "quarrixconf.ini".
#pragma once

#include <pthread.h>

#include <cstdint>

namespace qxir3 {

const char kIniFileName[] = "quarrixconf.ini";
const char kLogFileName[] = "quarrixdebugir-3.txt";
const char kIniEnvironment[] = "QUARRIX_INI_FILE_PATH";
const char kIniFallbackDir[] = "/var/log";
const uint32_t kLogPathSize = 1024;
// A log file above this size is rotated before the next entry.
const long kLogRotateSize = 104857600;

struct CQXDebug {
    pthread_mutex_t mutex;
    bool mutexReady;
    uint8_t level;   // 0 off, 1 messages, 2 messages and hex dumps
    uint8_t append;  // 0: the log file was deleted once when the INI file was read
    char debugDir[kLogPathSize];
    char logPath[kLogPathSize];
};

extern CQXDebug gQXDebugIR;
// Manufacturing pages saved around a flash (INI MAXMANPAGECOUNT, at most 64).
extern uint8_t gMaxManPage;

// Reads the INI file, then creates the log mutex; the mutex status.
uint32_t DebugInit();
void DebugCleanUp();
void ReadIniFile();

// 0, or QX_ERR_INVALID_PARAMETER with nothing changed.
uint32_t SetDebugLevel(uint8_t level);
uint32_t SetOverwrite(uint8_t overwrite);
uint32_t SetDebugDir(const char* dir);

// One message entry (cut to 1023 characters); 0 or a lock status.
__attribute__((format(printf, 1, 2))) uint32_t QXDebugLog(const char* format, ...);
// A hex dump entry, written at level 2 only.
uint32_t QXDebugDump(const char* name, const void* data, uint32_t length);

}  // namespace qxir3

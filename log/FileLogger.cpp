// Writing and rotating legacy log files.
#include "log/FileLogger.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "base/FileIO.h"
#include "log/SolmiraLog.h"

FileLogger::FileLogger(const std::string& name, uint8_t moduleId, uint8_t minimum)
    : Logger(moduleId, minimum), fileName(name), newFile(false) {}

void FileLogger::rotate() {
    struct stat st;
    // Only a regular file is moved or removed.
    if (lstat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= kRotateAbove) return;
    FileIO* io = FileIO::getInstance();
    std::string older = fileName + ".1";
    struct stat ost;
    bool olderPresent = lstat(older.c_str(), &ost) == 0;
    if (olderPresent && (!S_ISREG(ost.st_mode) || io->remove(older.c_str()) != 0)) {
        io->remove(fileName.c_str());
        return;
    }
    if (io->rename(fileName.c_str(), older.c_str()) != 0) io->remove(fileName.c_str());
}

int FileLogger::write(const char* source, int line, uint8_t moduleId, uint8_t level, const char* text) {
    if (level < minLevel || text == nullptr || text[0] == '\0') return 0;
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %2.2d:%2.2d:%2.2d ", local.tm_mon + 1, local.tm_mday,
             local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    rotate();
    FileIO* io = FileIO::getInstance();
    // A new file replaces a regular file only; a link at the name is never followed.
    if (newFile) {
        struct stat st;
        if (lstat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) io->remove(fileName.c_str());
    }
    FileHandle* f = io->openAppendRegular(fileName.c_str(), "a");
    if (f == nullptr) return 0;
    SolmiraLog* names = SolmiraLog::getInstance();
    io->printf(f, "%s (%s)(%s) %s %d : %s\n", stamp, names->moduleName(moduleId), names->levelName(level),
               source == nullptr ? "" : source, line, text);
    io->close(f);
    return 0;
}

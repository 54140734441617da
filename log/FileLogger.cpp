// Writing and rotating legacy log files.
#include "log/FileLogger.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "base/FileIO.h"
#include "base/LogFile.h"
#include "log/SolmiraLog.h"

FileLogger::FileLogger(const std::string& name, uint8_t moduleId, uint8_t minimum)
    : Logger(moduleId, minimum), fileName(name), newFile(false) {}

void FileLogger::rotate() {
    struct stat st;
    // Only a regular file of this user with a single link is moved or removed, looked at again
    // under the rotation's lock.
    const char* name = fileName.c_str();
    if (logfile::look(name, true, &st) != 0 || st.st_size <= kRotateAbove) return;
    logfile::RotationLock lock;
    if (!lock.take(name) || logfile::look(name, true, &st) != 0 || st.st_size <= kRotateAbove) return;
    FileIO* io = FileIO::getInstance();
    std::string older = fileName + ".1";
    struct stat ost;
    bool olderPresent = lstat(older.c_str(), &ost) == 0;
    if (olderPresent && (!S_ISREG(ost.st_mode) || io->remove(older.c_str()) != 0)) {
        io->remove(name);
        return;
    }
    if (io->rename(name, older.c_str()) != 0) io->remove(name);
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
    // A new file replaces only a regular file of this user with a single link; a link at the name
    // is never followed.
    if (newFile && logfile::look(fileName.c_str(), true) == 0) io->remove(fileName.c_str());
    FileHandle* f = logfile::openLog(fileName.c_str());
    if (f == nullptr) return 0;
    SolmiraLog* names = SolmiraLog::getInstance();
    io->printf(f, "%s (%s)(%s) %s %d : %s\n", stamp, names->moduleName(moduleId), names->levelName(level),
               source == nullptr ? "" : source, line, text);
    io->close(f);
    return 0;
}

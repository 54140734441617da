// The legacy loggers' set-up, their message-id tables and the printf-style front ends.
#pragma once

#include <cstdint>

#include "log/CmdToolDebugStrings.h"
#include "log/CmdToolErrorStrings.h"
#include "log/CtAppLogDebugStrings.h"
#include "log/FileLogger.h"

// Modes of the two legacy loggers.
enum LegacyLogMode : uint8_t { LEGACY_LOG_WRITE = 0, LEGACY_LOG_NEW_FILE = 1, LEGACY_LOG_OFF = 2 };

// Set by the front end from NOLOG, NEWFILE and SETDBGLEVEL; values above the top are capped.
void setCmdToolLogMode(uint8_t mode);
void setCtDbgLogMode(uint8_t mode);
void setCtDbgLogLevel(uint8_t level);
uint8_t getCmdToolLogMode();
uint8_t getCtDbgLogMode();
FileLogger& cmdToolLogger();
FileLogger& ctDbgLogger();

void cmdToolLog(const char* source, int line, uint8_t module, uint8_t level, uint16_t id, ...);
__attribute__((format(printf, 5, 6))) void cmdToolLogFormat(const char* source, int line, uint8_t module, uint8_t level,
                                                            const char* format, ...);
void ctDbgLog(const char* source, int line, uint8_t module, uint8_t level, uint16_t id, ...);
void setCmdToolLogFileName(const char* name);

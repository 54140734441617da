// Legacy loggers, their modes and the message-id tables.
#include "log/LegacyLog.h"

#include <cstdarg>
#include <cstdio>

namespace {

struct IdText {
    uint16_t id;
    const char* text;
};

const IdText kErrorStrings[] = {
    {0x001, "Fatal error - Command Tool invoked with wrong parameters"},
    {0x101, "Error - Invalid option %s specified"},
};

const IdText kAppLogStrings[] = {
    {0x300, "AdpAllInfo option execution started"},
    {0x301, "AdpAllInfo option execution completed successfully"},
    {0x302, "AdpAlarm option execution started"},
    {0x303, "AdpAlarm option execution completed successfully"},
    {0x304, "CfgDisplay option execution started"},
    {0x305, "CfgDisplay option execution completed successfully"},
    {0x306, "LdAdd option execution started"},
    {0x307, "LdAdd option execution completed successfully"},
};

const IdText kDebugStrings[] = {
    {0x000, "Fatal error - cannot get CTM instance"},
    {0x001, "CTM instance created successfully"},
    {0x002, "Fatal error - cannot create a new tokenizer"},
    {0x003, "Created a new tokenizer successfully"},
    {0x004, "Parser has parsed token list successfully"},
    {0x005, "Get Instance of CpCtMgmt successfull"},
    {0x100, "tokenize() method called on Tokenizer "},
    {0x200, "Fatal error - cannot get Parser Factory Instance"},
    {0x201, "Parser Factory Instance get successfull"},
    {0x300, "Fatal error - failed to open file %s"},
    {0x301, "MFI opcode 0x%.8x returned with error code 0x%.8x"},
    {0x302, "Event Opcode: 0x%.8x, seqNum: %d, retCode: %d, Event Count: %d"},
};

// Ids name group id / 256 and index id % 256: at most 8 groups of 32 texts.
template <size_t N>
const char* lookUp(const IdText (&table)[N], uint16_t id) {
    if (id > 2047 || id % 256 > 31) return "";
    for (const IdText& row : table)
        if (row.id == id) return row.text;
    return "";
}

uint8_t cmdToolMode = LEGACY_LOG_WRITE;
uint8_t ctDbgMode = LEGACY_LOG_WRITE;

uint8_t capped(uint8_t v, uint8_t top) { return v > top ? top : v; }

void writeFormatted(FileLogger& logger, uint8_t mode, const char* source, int line, uint8_t module,
                    uint8_t level, const char* format, va_list ap) {
    if (mode == LEGACY_LOG_OFF || level < logger.getMinLevel() || format[0] == '\0') return;
    char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(text, sizeof text, format, ap);
#pragma GCC diagnostic pop
    logger.write(source, line, module, level, text);
}

}  // namespace

const char* CmdToolErrorStrings::get(uint16_t id) { return lookUp(kErrorStrings, id); }
const char* CtAppLogDebugStrings::get(uint16_t id) { return lookUp(kAppLogStrings, id); }
const char* CmdToolDebugStrings::get(uint16_t id) { return lookUp(kDebugStrings, id); }

FileLogger& cmdToolLogger() {
    static FileLogger logger("./CmdTool.log", 3, 0);
    return logger;
}

FileLogger& ctDbgLogger() {
    static FileLogger logger("./CtDbg.log", 3, 0);
    return logger;
}

void setCmdToolLogMode(uint8_t mode) {
    cmdToolMode = capped(mode, LEGACY_LOG_OFF);
    if (cmdToolMode == LEGACY_LOG_NEW_FILE) cmdToolLogger().setNewFile(true);
}

void setCtDbgLogMode(uint8_t mode) {
    ctDbgMode = capped(mode, LEGACY_LOG_OFF);
    if (ctDbgMode == LEGACY_LOG_NEW_FILE) ctDbgLogger().setNewFile(true);
}

void setCtDbgLogLevel(uint8_t level) { ctDbgLogger().setMinLevel(capped(level, 4)); }
uint8_t getCmdToolLogMode() { return cmdToolMode; }
uint8_t getCtDbgLogMode() { return ctDbgMode; }

void cmdToolLog(const char* source, int line, uint8_t module, uint8_t level, uint16_t id, ...) {
    va_list ap;
    va_start(ap, id);
    writeFormatted(cmdToolLogger(), cmdToolMode, source, line, module, level, CtAppLogDebugStrings::get(id), ap);
    va_end(ap);
}

void cmdToolLogFormat(const char* source, int line, uint8_t module, uint8_t level, const char* format, ...) {
    if (format == nullptr) return;
    va_list ap;
    va_start(ap, format);
    writeFormatted(cmdToolLogger(), cmdToolMode, source, line, module, level, format, ap);
    va_end(ap);
}

void ctDbgLog(const char* source, int line, uint8_t module, uint8_t level, uint16_t id, ...) {
    va_list ap;
    va_start(ap, id);
    writeFormatted(ctDbgLogger(), ctDbgMode, source, line, module, level, CmdToolDebugStrings::get(id), ap);
    va_end(ap);
}

void setCmdToolLogFileName(const char* name) { cmdToolLogger().setFileName(name == nullptr ? "" : name); }

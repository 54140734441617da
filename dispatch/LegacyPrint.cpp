// Legacy front ends that reach the console printer and the command status.
#include <cstdarg>
#include <cstdio>

#include "dispatch/CtError.h"
#include "dispatch/LegacyPrint.h"
#include "log/LegacyLog.h"
#include "output/CtPrint.h"

void setLegacyLastError(int value) { CtError::getInstance()->setLastError(value); }

void legacyPrintError(int id, ...) {
    setLegacyLastError(id);
    const char* format = CmdToolErrorStrings::get(static_cast<uint16_t>(id));
    if (format[0] == '\0') return;
    char text[1024];
    va_list ap;
    va_start(ap, id);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(text, sizeof text, format, ap);
#pragma GCC diagnostic pop
    va_end(ap);
    CtPrint::getInstance()->print(text, 0);
}

void cmdToolLogAndPrint(const char* source, int line, uint8_t module, uint8_t level, const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    if (getCmdToolLogMode() != LEGACY_LOG_OFF && level >= cmdToolLogger().getMinLevel())
        cmdToolLogger().write(source, line, module, level, text);
    CtPrint::getInstance()->print(text, 0);
}

// The older file-logging layer: a logger with a minimum level writing timestamped lines.
#pragma once

#include <cstdint>
#include <string>

class Logger {
public:
    Logger(uint8_t module, uint8_t minLevel) : module(module), minLevel(minLevel) {}
    virtual int write(const char* source, int line, uint8_t module, uint8_t level, const char* text) = 0;
    virtual ~Logger() {}

    uint8_t getMinLevel() const { return minLevel; }
    void setMinLevel(uint8_t level) { minLevel = level; }
    uint8_t getModule() const { return module; }

protected:
    uint8_t module;
    uint8_t minLevel;
};

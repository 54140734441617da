// Operating-system services that differ between platforms.
#pragma once

#include <cstdint>
#include <string>

class System {
public:
    virtual void* loadLibrary(const char* stem) = 0;
    virtual int unloadLibrary(void* handle) = 0;
    virtual void* getSymbol(void* handle, const char* name) = 0;
    virtual void logSystemEvent(int type, int unused, const char* message) = 0;
    virtual unsigned int sleepSeconds(unsigned int seconds) = 0;
    virtual std::string getDefaultBinDir() = 0;
    // 4 bytes, network byte order.
    virtual int getIpAddress(uint8_t* out) = 0;
    virtual std::string getEnv(const char* name) = 0;
    // out holds 256 bytes.
    virtual int getHostName(char* out) = 0;
    virtual int getOsNameAndRelease(char* out) = 0;
    // out holds 100 bytes; the library's status on failure, with out untouched.
    virtual int32_t getDriverVersion(char* out, uint32_t libCtrlId) = 0;
    virtual int32_t getDriverName(char* out, uint32_t libCtrlId) = 0;
    virtual ~System();
};

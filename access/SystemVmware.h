// Operating-system services of the hypervisor's user world.
#pragma once

#include "access/System.h"

class SystemVmware : public System {
public:
    enum : uint32_t { kHostTextSize = 256, kDriverTextSize = 100 };

    static System* getInstance();

    void* loadLibrary(const char* stem) override;
    int unloadLibrary(void* handle) override;
    void* getSymbol(void* handle, const char* name) override;
    void logSystemEvent(int type, int unused, const char* message) override;
    unsigned int sleepSeconds(unsigned int seconds) override;
    std::string getDefaultBinDir() override;
    int getIpAddress(uint8_t* out) override;
    std::string getEnv(const char* name) override;
    int getHostName(char* out) override;
    int getOsNameAndRelease(char* out) override;
    int32_t getDriverVersion(char* out, uint32_t libCtrlId) override;
    int32_t getDriverName(char* out, uint32_t libCtrlId) override;
    ~SystemVmware() override;

private:
    SystemVmware() {}
};

// The edition's program name and banner, decided by the edition filter.
#include <cstdio>

#include "dispatch/VersionInfo.h"
#include "frontend/edition/EditionBlock.h"

bool isOemSupportedWrap(uint8_t oemId) { return isOemSupported(oemId); }
int getBuildOemFlagWrap() { return getBuildOemFlag(); }

const char* getProgramName(bool capitalised) {
    if (isOemSupported(1)) return capitalised ? "RavCli" : "ravcli";
    return capitalised ? "ValtCli" : "valtcli";
}

void formatVersionBanner(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    std::snprintf(buffer, size, kVersionBannerFormat, getProgramName(true), getCliVersionText(), getBuildYear());
}

// The program's identity: version text, build year, edition name and the version banner.
#pragma once

#include <cstddef>
#include <cstdint>

// Four dot-separated digit groups, a blank and the build date ("Mon D, YYYY").
const char* getCliVersionText();
const char* getBuildYear();

// "RavCli"/"ravcli" in the ordinary edition, "ValtCli"/"valtcli" in the OEM edition.
const char* getProgramName(bool capitalised);

// The banner's printf format; its arguments are the capitalised program name, the
// version text and the build year, in that order.
extern const char* const kVersionBannerFormat;
// The banner filled in for this edition (at most size - 1 characters).
void formatVersionBanner(char* buffer, size_t size);

// Compares two dotted version texts number by number: < 0, 0 or > 0.
int compareVersionText(const char* a, const char* b);
// Writes "0.0.0" into a buffer of at least 6 bytes.
void copyDefaultVersion(char* buffer);

bool isOemSupportedWrap(uint8_t oemId);
int getBuildOemFlagWrap();

// Stand-ins for the front end's output format and edition filter.
#include "tests/dispatch/DispatchStubs.h"

#include <cstdint>

#include "output/OutputSink.h"

int g_testOutputFormat = kOutputText;
bool g_testOrdinaryEdition = true;

int getGlobalOutputFormat() { return g_testOutputFormat; }
bool isOemSupported(uint8_t oemId) { return oemId == 1 ? g_testOrdinaryEdition : true; }
int getBuildOemFlag() { return 0; }

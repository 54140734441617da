// Stand-ins for the front end's output format and the command layer's writer choice.
#include "tests/output/OutputStubs.h"

#include "output/OutputSink.h"

int g_testOutputFormat = kOutputText;

int getGlobalOutputFormat() { return g_testOutputFormat; }

json::Writer* getCurrentWriter() { return writerForFormat(g_testOutputFormat); }

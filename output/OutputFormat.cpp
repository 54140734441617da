// The run's output format and the writer it selects.
#include "output/OutputSink.h"

namespace {

int g_globalOutputFormat = kOutputText;

}  // namespace

void setGlobalOutputFormat(int format) { g_globalOutputFormat = format; }
int getGlobalOutputFormat() { return g_globalOutputFormat; }

json::Writer* getCurrentWriter() { return writerForFormat(g_globalOutputFormat); }

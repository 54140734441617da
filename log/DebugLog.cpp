// Debug log (placeholder: writes nothing until the logger lands).
#include "log/DebugLog.h"

extern "C" int debugLog(int, const char*, ...) { return 0; }

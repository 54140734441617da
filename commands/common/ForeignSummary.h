// The foreign-configuration table of a controller report, reached without the report's group
// including the foreign group: the program installs the foreign processor's summary at start.
#pragma once

class CpController;
class KeyValueQuery;

namespace foreignsummary {

// Adds the foreign-configuration members to the shared response data when there are any;
// the summary's status.
using Show = int (*)(CpController* controller, KeyValueQuery& options);

void install(Show show);
// 0 and nothing added while none is installed.
int show(CpController* controller, KeyValueQuery& options);

}  // namespace foreignsummary

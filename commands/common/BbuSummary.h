// The one-row battery summary: the bare /cx/bbu and /cx/ov show, and the battery rows of the
// controller reports.
#pragma once

#include <string>

#include "document/json/Json.h"

class Adapter;
class CpController;

namespace bbu {

// The current design mode's two texts; false when the properties or the mode list cannot be
// read or the mode is not in the list (true with the texts untouched for mode 0).
bool designModeTexts(CpController* controller, std::string& text1, std::string& text2);

// The row into out ("BBU_Info" or "Ostrel_Info", then "Legacy Message"); *isModule tells which.
// Returns the status of the last read (properties for a battery, state query for the module),
// or the status read's own status with out untouched when it fails (34 / 1: no unit). Prints nothing.
int summaryRow(CpController* controller, Adapter* adapter, json::Object& out, bool* isModule);

// The battery rows of a controller report over its own Adapter: no unit counts as 0.
int controllerReportRows(CpController* controller, Adapter* adapter, json::Object& out);

}  // namespace bbu

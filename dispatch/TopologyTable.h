// The topology table of a drive group: one json row per group, array, drive and spare.
#pragma once

#include <cstdint>

#include "document/json/Json.h"

class DiskGroup;

// Appends the group's rows to rows; dgNumber fills the DG column. The foreign views set
// foreign (and pass their configuration index, which the table does not use); the
// SSD-cache view sets ssdCacheView. Failures end the table early and are not reported.
void getTopologyInfo(DiskGroup* group, json::Array& rows, int dgNumber, bool ssdCacheView, uint8_t foreignIndex,
                     bool foreign);

// The drive-report fixtures: a small set of drives (SAS, SATA, NVMe, bridged and the states of
// the drive list) on a scripted controller, shared by the report tests and the render program.
#pragma once

#include <string>
#include <vector>

#include "document/json/Json.h"
#include "mfi/PdFixture.h"

namespace pdtest {

// Names of the cases: "rows" (the drive list rows with their legend), "sas", "sata", "nvme",
// "bridged" (a drive detail report each).
std::vector<std::string> reportCaseNames();

// Sets up the bench for the case and fills the answer; false for an unknown name.
bool buildReportCase(PdBench& bench, const std::string& name, json::Object* answer);

}  // namespace pdtest

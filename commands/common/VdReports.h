// The VD reports (list rows, summary row, JBOD rows and detail, VD detail, legends) that the
// VD data object answers with once they are installed.
#pragma once

#include <cstdint>
#include <string>

// Installs the report builders behind VdDataMfi's report operations.
void installVdReports();
// A KB size as the current terminology prints it (1.000 GB, or 1.000 GiB).
std::string terminologySizeText(uint64_t kb);

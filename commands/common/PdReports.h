// The drive reports (summary block, drive-show row, legends, detail report) that the drive
// data object answers with once they are installed.
#pragma once

// Installs the report builders behind PdDataMfi's report operations.
void installPdReports();

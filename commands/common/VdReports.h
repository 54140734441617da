// The VD reports (list rows, summary row, JBOD rows and detail, VD detail, legends) that the
// VD data object answers with once they are installed.
#pragma once

// Installs the report builders behind VdDataMfi's report operations.
void installVdReports();

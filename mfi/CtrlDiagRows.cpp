// The json rows of the controller self-diagnostic and of the phy loop-back test.
#include "mfi/AdapterDataMfi.h"
#include "mfi/CtrlSectionText.h"
#include "mfi/CtrlSections.h"

namespace ctrlsections {

// Turns result records that are already in memory into json objects, one per result, and appends
// them to the caller's array in input order. An empty result list adds nothing, and no status is
// returned.
void addDiagRows(const std::vector<CtrlDiagResult>& results, json::Array& rows) {
    for (const CtrlDiagResult& r : results) {
        json::Object row;
        setText(row, "Type", AdapterDataMfi::diagTypeText(r.type));
        setText(row, "Name", r.name);
        setText(row, "Status", r.passed ? "Success" : "Failed");
        rows.append(row);
    }
}

// The link rate code goes out as the text GetSASPhyLinkSpeed gives for it, while the four error
// counters stay numbers.
void addPhyLoopBackRows(const std::vector<PhyLoopBackResult>& results, json::Array& rows) {
    for (const PhyLoopBackResult& r : results) {
        json::Object row;
        setInt(row, "Phy", r.phy);
        setText(row, "PhysicalLinkRate", AdapterDataMfi::GetSASPhyLinkSpeed(r.linkRate));
        setInt(row, "InvalidDword", r.invalidDword);
        setInt(row, "DisparityErrors", r.disparityErrors);
        setInt(row, "LossDwordSync", r.lossDwordSync);
        setInt(row, "PhyResetProblem", r.phyResetProblem);
        rows.append(row);
    }
}

// Appends one row on every call, also when both counts are 0.
void addSscFlushRow(uint32_t forceFlushCount, uint32_t dirtyWindows, json::Array& rows) {
    json::Object row;
    setInt(row, "ForceFlushCount", forceFlushCount);
    setInt(row, "CurrentDirtyWindows", dirtyWindows);
    rows.append(row);
}

}  // namespace ctrlsections

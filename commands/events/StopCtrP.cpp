// /cx stop patrolread.
#include "commands/events/StopCtrP.h"

#include "command/TokenIds.h"
#include "model/Adapter.h"

PrCtrlCp::Outcome StopCtrP::act(Adapter* adapter) {
    Outcome out;
    // A failed status read answers 3, so the stop is still sent.
    if (static_cast<uint8_t>(adapter->getPrState()) == 0) {
        out.text = "Patrol Read not in progress";
        out.failed = true;
        // Reported as a failure, so the result is one too.
        out.result = -1;
        return out;
    }
    out.result = out.rowCode = adapter->stopPr();
    out.failed = out.rowCode != 0;
    out.text = out.failed ? "stopPr failed" : "Success";
    return out;
}

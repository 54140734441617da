// /cx start patrolread.
#include "commands/events/StrtCtrP.h"

#include "command/TokenIds.h"
#include "commands/events/EventText.h"
#include "model/Adapter.h"

PrCtrlCp::Outcome StrtCtrP::act(Adapter* adapter) {
    Outcome out;
    out.result = out.rowCode = adapter->startPr();
    out.failed = out.rowCode != 0;
    out.text = out.failed ? evtext::firmwareText(out.rowCode) : "Success";
    if (out.text.empty()) out.text = "startPr failed";
    return out;
}

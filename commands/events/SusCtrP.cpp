// /cx pause patrolread.
#include "commands/events/SusCtrP.h"

#include "command/TokenIds.h"
#include "model/Adapter.h"

PrCtrlCp::Outcome SusCtrP::act(Adapter* adapter) { return suspendOrResume(adapter, &Adapter::suspendPr, "Failed", -1); }

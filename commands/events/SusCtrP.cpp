// /cx pause patrolread.
#include "commands/events/SusCtrP.h"

#include "command/TokenIds.h"
#include "model/Adapter.h"

SusCtrP* SusCtrP::createCp(uint16_t) { return new SusCtrP(); }

ArrayList<unsigned short>* SusCtrP::getTokenIdList() { return tokenList(TOKEN_CPID_CTRL_SUSPEND); }

PrCtrlCp::Outcome SusCtrP::act(Adapter* adapter) { return suspendOrResume(adapter, &Adapter::suspendPr, "Failed", -1); }

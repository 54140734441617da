// /cx resume patrolread.
#include "commands/events/ResCtrP.h"

#include "command/TokenIds.h"
#include "model/Adapter.h"

ResCtrP* ResCtrP::createCp(uint16_t typeCode) { return typeCode == 7 ? new ResCtrP() : nullptr; }

ArrayList<unsigned short>* ResCtrP::getTokenIdList() { return tokenList(TOKEN_CPID_CTRL_RESUME); }

PrCtrlCp::Outcome ResCtrP::act(Adapter* adapter) {
    return suspendOrResume(adapter, &Adapter::resumePr, "resumePr failed", 0);
}

// /cx resume patrolread.
#include "commands/events/ResCtrP.h"

#include "command/TokenIds.h"
#include "model/Adapter.h"

PrCtrlCp::Outcome ResCtrP::act(Adapter* adapter) {
    return suspendOrResume(adapter, &Adapter::resumePr, "resumePr failed", 0);
}

// The per-run command loop over controllers.
#include "dispatch/CpControllerMgmt.h"

uint8_t ctrlBusy = 0;

CpControllerMgmt* CpControllerMgmt::getInstance() {
    static CpControllerMgmt instance;
    return &instance;
}

CpControllerMgmt::CpControllerMgmt() : ids(nullptr), controllers(nullptr) { ctrlBusy = 0; }

CpControllerMgmt::~CpControllerMgmt() {}

int CpControllerMgmt::processCommands(ArrayList<ParsedObject*>* list) {
    delete list;
    return 0;
}

CpController* CpControllerMgmt::getController(CmdObject*) { return nullptr; }

ArrayList<CpController*>* CpControllerMgmt::getAllControllers(CmdObject*) { return nullptr; }

void CpControllerMgmt::printStatus(int, const char*, uint8_t) {}

void CpControllerMgmt::loadControllerIds() {}

Controller* CpControllerMgmt::findController(uint8_t) { return nullptr; }

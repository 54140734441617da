// Data provider of the MFI kinds.
#include "access/MfiDataProvider.h"

#include "access/DpParams.h"
#include "access/MfiDpErrors.h"

MfiDataProvider::MfiDataProvider() : errors(MfiDpErrors::getInstance()), handlers(new DpHandlerTable()) {
    handlers->add(DpParams::kSmp, &MfiDataProvider::processSmp);
    handlers->add(DpParams::kNvme, &MfiDataProvider::processNvme);
    handlers->add(DpParams::kDcmd, &MfiDataProvider::processDcmd);
    handlers->add(DpParams::kDcdb, &MfiDataProvider::processDcdb);
    handlers->add(DpParams::kDriver, &MfiDataProvider::processDriverCommand);
    handlers->add(DpParams::kStp, &MfiDataProvider::processStp);
}

MfiDataProvider::~MfiDataProvider() { delete handlers; }

int32_t MfiDataProvider::process(DpParams& params) {
    DpHandler handler = handlers->find(params.getKind());
    if (handler == nullptr) return -1;
    return static_cast<uint16_t>((this->*handler)(&params));
}

bool MfiDataProvider::canHandle(uint8_t kind) { return handlers->find(kind) != nullptr; }

int32_t MfiDataProvider::getLastStatus() const { return errors->getLastStatus(); }

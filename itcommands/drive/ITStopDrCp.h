// Stop locate of drives behind an IT-family adapter: /cx[/ex]/sx stop locate.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "itcommands/drive/ITLocateCp.h"

class ITStopDrCp : public ITLocateCp {
public:
    int process(CpController* cpController, CmdObject* cmd) override;
    // Sets the operation name and sends stop locate (2.9); the library status.
    int pdlocate(uint8_t type, uint32_t libCtrlId, uint16_t deviceId);

    static ITStopDrCp* createCp(uint16_t typeCode) { return cprow::create<ITStopDrCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITStopDrCp>(); }

protected:
    int locateStep(uint8_t type, uint32_t libCtrlId, uint16_t deviceId) override {
        return pdlocate(type, libCtrlId, deviceId);
    }
};

// Start locate of drives behind an IT-family adapter: /cx[/ex]/sx start locate.
#pragma once

#include <cstdint>

#include "base/ArrayList.h"
#include "itcommands/drive/ITLocateCp.h"

class ITDrlocateCp : public ITLocateCp {
public:
    int process(CpController* cpController, CmdObject* cmd) override;
    // Sets the operation name and sends start locate (2.8); the library status.
    int pdlocate(uint8_t type, uint32_t libCtrlId, uint16_t deviceId);

    static ITDrlocateCp* createCp(uint16_t typeCode) { return cprow::create<ITDrlocateCp>(typeCode); }
    static ArrayList<unsigned short>* getTokenIdList() { return cprow::tokenIdList<ITDrlocateCp>(); }

protected:
    int locateStep(uint8_t type, uint32_t libCtrlId, uint16_t deviceId) override {
        return pdlocate(type, libCtrlId, deviceId);
    }
};

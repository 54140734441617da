// Parameters of one library command packet for the IT-family provider (kind 4).
#pragma once

#include "access/DpParams.h"
#include "firmware/QxLibCmd.h"

class QuarrixItDpParams : public DpParams {
public:
    // The packet and its data block stay the caller's.
    explicit QuarrixItDpParams(QxLibCmdParam* packet) : DpParams(nullptr), packet(packet) {}
    ~QuarrixItDpParams() override;
    uint8_t getKind() const override { return kLibPacket; }
    QxLibCmdParam* getPacket() const { return packet; }

private:
    QxLibCmdParam* packet;
};

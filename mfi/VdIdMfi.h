// A VD's id on a RAID-family controller: target id and sequence number.
#pragma once

#include <cstdint>

#include "model/RaidElementId.h"

class VdIdMfi : public VdId {
public:
    enum : uint16_t { kNoSeqNum = 0xFFFF, kPlannedTargetId = 255 };

    VdIdMfi(uint16_t targetId, uint16_t seqNum) : VdId(targetId), seqNum(seqNum) {}
    uint16_t getTargetId() const override { return getId(); }
    uint16_t getSeqNum() const { return seqNum; }
    void setTargetId(uint16_t targetId) { setId(targetId); }
    void setSeqNum(uint16_t value) { seqNum = value; }
    // An id without a sequence number (the BIOS data's boot VD) names the VD of its target id.
    bool isEqual(const VdId* other) const override {
        const VdIdMfi* o = dynamic_cast<const VdIdMfi*>(other);
        if (o == nullptr || o->getTargetId() != getTargetId()) return false;
        return o->seqNum == seqNum || o->seqNum == kNoSeqNum || seqNum == kNoSeqNum;
    }

private:
    uint16_t seqNum;
};
